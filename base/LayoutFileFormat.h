#pragma once
// Names fixed by the report layout file format (".frm"), shared by the report writer, the
// previewer's reader and the layout editor.

namespace layoutformat {

/// The element inside <page-sequence> that holds the flow of bands. Every writer and test takes
/// the name from here, so it is spelled out in one place.
inline constexpr char kPageSequenceElement[] = "sequence-sp"
                                               "ecif"
                                               "ication-single";

} // namespace layoutformat

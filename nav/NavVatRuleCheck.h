#pragma once
// The checks of a VAT key's reporting rule as the user edits it beside the VAT keys: the cases the
// authority accepts for each kind, and what is wrong with a rule as a Hungarian sentence.
#include "NavVatRates.h"

#include <QStringList>

namespace nav {

/// The case codes the authority accepts for `kind`: the exemption cases, the out-of-scope cases,
/// the margin schemes; empty for the kinds that take no case (percentage, reverse charge).
QStringList allowedCases(VatKind kind);

/// What is wrong with `rule`, as a Hungarian sentence for the user; empty when it can be stored.
/// A percentage is 0 to 1 (0.27 for 27 %); an exemption and an out-of-scope rule need one of
/// their cases and a reason of at most 200 characters; a margin rule one of the schemes.
QString vatRuleProblem(const VatRule& rule);

} // namespace nav

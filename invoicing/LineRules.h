#pragma once
// Rules of an invoice line that need no window: the unit price of a quantity by the article's
// price tiers. The line screen calls these when the quantity field is left with a changed value.
#include <array>

class Dataset;

namespace linerules {

/// One quantity price tier of an article: TOLk <= quantity <= IGk gives EGYSARk.
struct PriceTier {
    double from = 0;  ///< TOLk; an empty limit reads as 0
    double to = 0;    ///< IGk
    double price = 0; ///< EGYSARk
};
using PriceTiers = std::array<PriceTier, 10>;

/// The unit price of `quantity`: tiers 1..10 are tried in order and every tier whose limits hold
/// the quantity sets the price, so a later matching tier overrides an earlier one. When none
/// matches, `currentPrice` stays. Unused tiers are 0 to 0 at 0, so a quantity of 0 on an article
/// whose tiers 2..10 are empty takes the price of tier 10, which is 0.
double tierPrice(const PriceTiers& tiers, double quantity, double currentPrice);

/// The tiers of the current row of a dataset over CIKK (fields TOL1..TOL10, IG1..IG10,
/// EGYSAR1..EGYSAR10); empty values read as 0. Throws EDatabaseError when a field is missing.
PriceTiers tiersOf(const Dataset& article);

} // namespace linerules

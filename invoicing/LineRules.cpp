/*
 * Picks a line's unit price from an article's ten quantity tiers: tiersOf copies them from the
 * current CIKK row, and tierPrice scans them for the quantity.
 */
#include "LineRules.h"

#include "Dataset.h"

namespace linerules {

double tierPrice(const PriceTiers& tiers, double quantity, double currentPrice) {
    double price = currentPrice;
    // There is no break, so the last matching tier wins: with tier 1 at 1..10 and tier 3 at 5..20,
    // a quantity of 7 takes tier 3's price.
    for (const PriceTier& t : tiers)
        if (t.from <= quantity && quantity <= t.to) price = t.price;
    return price;
}

PriceTiers tiersOf(const Dataset& article) {
    PriceTiers tiers;
    for (int k = 1; k <= 10; ++k) {
        const QString n = QString::number(k);
        PriceTier& t = tiers[std::size_t(k - 1)];
        // NULL numbers read as 0, which is what an empty limit means here.
        t.from = article.fieldByName(QStringLiteral("TOL") + n)->asFloat();
        t.to = article.fieldByName(QStringLiteral("IG") + n)->asFloat();
        t.price = article.fieldByName(QStringLiteral("EGYSAR") + n)->asFloat();
    }
    return tiers;
}

} // namespace linerules

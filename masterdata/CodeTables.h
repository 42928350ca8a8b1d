#pragma once
// The small code tables edited in grids (CIKKJEL, FIZMOD, SZLAKAT): an invoice stores a payment
// method or a category as the row's position, so the names are kept in table order.
#include <QString>
#include <QStringList>

class TUniSQLDatabase;

namespace codetables {

/// The MEGN column of `table` in table order.
QStringList names(TUniSQLDatabase& db, const QString& table);

/// The payment method names (FIZMOD) in table order, as read by the last reload; the screens that
/// show a method by its position read them here. Empty until the first reload.
const QStringList& paymentMethodNames();
/// Reads the payment method names again (the payment-method screen does so after every change).
void reloadPaymentMethodNames(TUniSQLDatabase& db, const QString& table = QStringLiteral("FIZMOD"));

} // namespace codetables

#pragma once
// The recipient of an invoice's mail.
#include <QString>

class TUniSQLDatabase;

namespace email {

/// The e-mail address of the invoice's partner: empty when the invoice has no partner code (or
/// the partner no address). Throws EDatabaseError when the database cannot be read.
QString partnerAddress(TUniSQLDatabase& db, qint64 invoiceNumber);

} // namespace email

#pragma once
// The e-mail step of the print command: called after the rendered copy that is to be sent (see
// printing::emailsCopy), with the copy's recorder documents. installInvoiceHooks() installs the
// e-mail window's step (emailsend::sendCopy); without one no copy is sent (and the dialog's
// "E-Mail küldés" only renders).
#include "PrintRun.h"

#include <functional>

class QWidget;

namespace printcommands {

using EmailStep = std::function<void(QWidget* parent, const printing::EmailCopy& copy)>;

void setEmailStep(EmailStep step);
const EmailStep& emailStep();

} // namespace printcommands

#pragma once
#include "BaseDialog.h"

/// The about box ("&Névjegy").
class TNevjegykep : public BaseDialog {
    Q_OBJECT
public:
    explicit TNevjegykep(QWidget* parent = nullptr);
};

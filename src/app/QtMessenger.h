#pragma once

#include "core/Messenger.h"

class QWidget;

// Shows messages as modal QMessageBox dialogs over the active window.
class QtMessenger : public Messenger {
public:
    Answer show(const Message& message) override;
};

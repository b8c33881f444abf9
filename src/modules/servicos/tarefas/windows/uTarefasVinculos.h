#pragma once
#include "core/windows/base/uFormularioBase.h"

class QDateTimeEdit;
class QPlainTextEdit;

// One person's link to a task: when it was added, whether the person was attended, notes.
// "Salvar" stores the edits (stamped for the upload) and closes; "Cancelar" and Esc drop them.
class TformTarefasVinculos : public TformFormularioBase
{
    Q_OBJECT
public:
    explicit TformTarefasVinculos(QWidget* pai = nullptr);

    QDateTimeEdit* edData;
    QButtonGroup* grupoStatus;
    QPlainTextEdit* edObs;
};

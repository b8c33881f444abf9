#pragma once
#include "core/windows/base/uPesquisaBase.h"

class QDateEdit;
class QLineEdit;
class QPushButton;

// The schedule boards of the selected company valid on a reference day: opens the board view
// of the chosen board, and creates, edits, deletes and prints boards. An employee without the
// right to every professional's boards sees only those he created.
class TformHorariosPesquisa : public TformPesquisaBase
{
    Q_OBJECT
public:
    explicit TformHorariosPesquisa(QWidget* pai = nullptr);

    // When set, only the boards this employee created are listed.
    QString funcionarioid;

    QLineEdit* edEmpresa;
    QDateEdit* edDataReferencia;
    QPushButton* btnAbrir;

    // "Abrir", F3 and a double click: the board view of the current board.
    void abrir();

protected:
    ConsultaSQL consulta() override;
    bool aoMostrar() override;
    std::unique_ptr<TformFormularioBase> criarFormulario(bool novo) override;
    void excluir() override;
    QString tituloRelatorio() const override;
    void teclaF3() override { abrir(); }
};

#pragma once
#include "core/windows/uPesquisaBase.h"

class QLineEdit;
class QRadioButton;
class QGroupBox;

// The categories of one kind for the selected company: filter, register, edit, remove, print,
// and a picker for the other windows (modoPesquisa = 1, then itemSelecionado).
class TformCategoriasPesquisa : public TformPesquisaBase
{
    Q_OBJECT
public:
    explicit TformCategoriasPesquisa(QWidget* pai = nullptr);

    QString tipodecategoria; // kind listed and given to new rows ("produtos" ...)
    QString titulo;          // the kind's title: captions, rights, report title

    QLineEdit* edEmpresa;
    QLineEdit* edPesquisa;
    QGroupBox* grupoStatus;
    QRadioButton* rbAtivo;
    QRadioButton* rbInativo;

protected:
    ConsultaSQL consulta() override;
    bool aoMostrar() override;
    void cadastrar() override;
    void editar() override;
    void excluir() override;
    QString tituloRelatorio() const override;
    bool eventFilter(QObject* alvo, QEvent* e) override;
};

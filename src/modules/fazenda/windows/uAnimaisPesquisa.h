#pragma once
#include "core/windows/base/uPesquisaBase.h"

class QButtonGroup;
class QComboBox;
class QLineEdit;

// The animals by kind, species, breed, sex, status and a text (name, notes or the whole code):
// opens the animal record, removes and prints. With modoPesquisa = 1 it is the program's
// animal picker.
class TformAnimaisPesquisa : public TformPesquisaBase
{
    Q_OBJECT
public:
    explicit TformAnimaisPesquisa(QWidget* pai = nullptr);

    // Radio ids of the kind filter, as the main menu presets it.
    enum BotaoTipoLote { Todos = 0, Individual = 1, LoteGenerico = 2, GrupoDeAnimais = 3 };
    // Presets the kind filter; travar keeps the user from changing it (a group's member picker).
    void definirTipoLote(int botao, bool travar = false);

    QButtonGroup* TipoLote;
    QButtonGroup* grupoSexo;   // 0 Todos, 1 Macho, 2 Fêmea; none at start
    QButtonGroup* grupoStatus; // 0 Ativo, 1 Vendido, 2 Abatido, 3 Desaparecido
    QComboBox* cbEspecie;
    QComboBox* cbRaca;
    QLineEdit* edPesquisaTexto;
    QPushButton* btnPesquisar;

protected:
    ConsultaSQL consulta() override;
    std::unique_ptr<TformFormularioBase> criarFormulario(bool novo) override;
    void editar() override;
    void excluir() override;
    QString tituloRelatorio() const override;
    bool aoMostrar() override;
};

#pragma once
#include "core/startup/uAssistenteInicialLogica.h"

#include "core/windows/base/uDialogoBase.h"
#include <functional>

class QButtonGroup;
class QCheckBox;
class QLineEdit;
class QPushButton;

// The setup wizard: a handful of questions about the business that choose the start-screen
// buttons and the visible module menus and, on a fresh database, create the first company,
// cash register and property.
class TformAssistenteInicial : public TformDialogoBase
{
    Q_OBJECT
public:
    explicit TformAssistenteInicial(QWidget* parent = nullptr);

    // The company record window (double-click on the name) and the migration window come from
    // other modules, through the hooks ganchosAssistente().

    QLineEdit* edNomeEmpresa() const { return m_nome; }
    QButtonGroup* grupo(const QString& nome) const; // VendeProdutos, VendeServicos, ...
    QCheckBox* caixa(const QString& nome) const;    // MenuOperacional, MenuAgendamento, ...
    QPushButton* btnSalvar() const { return m_salvar; }

    RespostasAssistente respostas() const;
    void btnSalvarClick();
    void edNomeEmpresaDblClick();
    void btnMigracaoClick();

protected:
    void showEvent(QShowEvent* e) override;

private:
    QLineEdit* m_nome;
    QPushButton* m_salvar;
    QPushButton* m_migracao;
    QMap<QString, QButtonGroup*> m_grupos;
    QMap<QString, QCheckBox*> m_caixas;
    bool m_empresaValida = false;
};

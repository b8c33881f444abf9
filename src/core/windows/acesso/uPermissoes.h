#pragma once
#include "core/access/funcaoEditorPermissoes.h"
#include "core/windows/base/uDialogoBase.h"

#include <QHash>
#include <QList>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QTableWidget;

// The rights of one person in the selected company, one box per right of the rights table,
// and the cash registers linked to that person. Ticks change nothing until "Atualizar
// Permissões [F4]" saves them all at once; links are written at once. Needs "Alterar
// Permissões", checked before anything else (the person picker included).
class TformPermissoes : public TformDialogoBase
{
    Q_OBJECT
public:
    explicit TformPermissoes(QWidget* pai = nullptr);

    // The person edited; a caller that presets one also writes the name into edFuncionario.
    QString funcionarioid;
    QLineEdit* edFuncionario = nullptr;

    QCheckBox* caixa(Permissao p) const { return m_caixas.value(p); }
    ConjuntoPermissoes marcadas() const;

    void escolherPessoa();
    void carregarFuncionario();
    void carregarCaixasVinculados();
    void vincularCaixaClick();
    void removerVinculoClick();
    void aplicarPerfilClick(PerfilPermissoes perfil);
    void removerTodasClick();
    void salvarClick();

    QLabel* lbempresa = nullptr;
    QTabWidget* PageControl1 = nullptr;
    QTableWidget* gradeCaixas = nullptr;
    QPushButton* btnVincularCaixa = nullptr;
    QPushButton* btnExcluir = nullptr;
    QPushButton* btnSalvar = nullptr;
    QPushButton* btnCancelar = nullptr;

protected:
    void showEvent(QShowEvent* e) override;
    bool eventFilter(QObject* alvo, QEvent* e) override;

private:
    QWidget* montarPagina(PaginaPermissoes pagina, bool comVinculos);
    void regraCaixa(QCheckBox* box, bool marcada);
    void fecharDepois();

    QHash<Permissao, QCheckBox*> m_caixas;
    QList<VinculoCaixa> m_vinculos;
    bool m_listaAberta = false;
    bool m_carregando = false;
    bool m_mostrada = false;
};

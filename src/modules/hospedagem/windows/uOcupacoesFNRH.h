#pragma once
#include "core/reports/funcaoRelatorio.h"
#include "core/windows/base/uDialogoBase.h"
#include "modules/hospedagem/funcaoOcupacoesFNRH.h"

#include <QHash>

#include <functional>

class QCheckBox;
class QLineEdit;
class QPushButton;

// The national guest registration form of one guest, filled from the company, the stay and the
// person, corrected by hand and printed through the report template; nothing is written back.
// Openers set pessoaid and ocupacaoid (both empty from the main menu: a person is asked at
// once).
class TformOcupacoesFNRH : public TformDialogoBase
{
    Q_OBJECT
public:
    explicit TformOcupacoesFNRH(QWidget* pai = nullptr);

    QString pessoaid;
    QString ocupacaoid;

    // The box of that name ("nomecompleto"); nullptr for an unknown one.
    QLineEdit* caixa(const QString& nome) const { return m_caixas.value(nome); }
    QCheckBox* marca(const QString& nome) const { return m_marcas.value(nome); }
    QPushButton* btnImprimir;
    QPushButton* btnBuscarPessoa;
    QPushButton* btnFechar;

    void buscarPessoa();
    void imprimir();
    // The variables handed to the template from the boxes as they stand.
    QMap<QString, QString> variaveis() const;

    // The person picker and the preview (tests replace them).
    std::function<QString(QWidget*)> escolherPessoa;
    std::function<void(const RelatorioPronto&)> mostrarRelatorio;

protected:
    void showEvent(QShowEvent* e) override;

private:
    void preencher(const CamposFNRH& campos);
    void carregarPessoa();

    QHash<QString, QLineEdit*> m_caixas;
    QHash<QString, QCheckBox*> m_marcas;
    bool m_mostrada = false;
};

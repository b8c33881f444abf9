#pragma once
#include "core/data/filtroSQL.h"
#include "core/windows/base/uDialogoBase.h"
#include "finance/documentos/funcaoCarnes.h"

#include <QList>
#include <QString>
#include <QVariantMap>

class QComboBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
struct RelatorioPronto;

// The paper documents of receivables: payment booklets (also with a PIX code on each coupon),
// promissory notes and trade duplicates, for one entry (lancamentoid), a series (origemid) or
// the entries of a caller's query (definirConsulta). Printing opens the preview, from which
// the pages are printed or saved as PDF.
class TformCarnes : public TformDialogoBase
{
    Q_OBJECT
public:
    explicit TformCarnes(QWidget* pai = nullptr);

    QString lancamentoid;
    QString origemid;
    // The entries of the caller's query (used when neither id is set).
    void definirConsulta(const ConsultaSQL& consulta) { m_consulta = consulta; }

    QComboBox* cbModelo;
    QGroupBox* grupoPix;
    QLineEdit* chavepix;
    QLineEdit* edNomeRecebedor;
    QLineEdit* edCidade;
    QLineEdit* edUF;
    QLineEdit* edCEP;
    QPushButton* btnImprimir;

    // The show sequence: the entries with their persons and companies, the PIX receiver.
    // False (told) when the entries could not be read.
    bool carregar();
    const QList<QVariantMap>& linhas() const { return m_linhas; }
    void definirModelo(ModeloDocumento m);

    // The document of the chosen model; false when nothing is to be printed (no model, or the
    // user was told why).
    bool prepararDocumento(RelatorioPronto* r);
    // "Imprimir": prepares and shows the preview.
    void imprimir();
    // "Dados para Carnê Pix": the receiver boxes.
    void mostrarConfiguracaoPix();
    // "Alterar Logo...": a JPEG picture copied over logo.jpg beside the program.
    void alterarLogo(const QString& arquivo);
    DadosPixCarne dadosPixDigitados() const;
    // The key typed: false (told) when it is no key; 11 digits that may be a CPF or a phone are
    // asked for, and the box gets the chosen kind's form.
    bool confirmarChavePix();
    // Stores the five boxes (carneSalvarDadosPix).
    void salvarDadosPix();

protected:
    void showEvent(QShowEvent* e) override;

private:
    bool m_carregado = false;
    ConsultaSQL m_consulta;
    QList<QVariantMap> m_linhas;
};

// Prints a document at once (the preview without the documents window).
void imprimirDocumentoDireto(QWidget* pai, ModeloDocumento modelo, const QString& lancamentoid,
                             const QString& origemid, const ConsultaSQL& consulta = {});
// The documents menus of the entries: a payment booklet opens the documents window (its PIX
// data and model may still change there), the other models print at once.
void abrirDocumentoLancamentos(QWidget* pai, ModeloDocumento modelo, const QString& lancamentoid,
                               const QString& origemid, const ConsultaSQL& consulta = {});

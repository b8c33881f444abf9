/*
 * Shows the stored ICMS rates by state in a four-column grid and writes a row back as soon as one
 * of its cells changes. On showing, the permission is checked, the stored rows are loaded, and
 * inicializar then completes the state list and loads the grid again. Editing has no save button:
 * cellChanged leads straight to gravarLinha, which parses the row's text and updates the row in
 * "fiscalicms". The flag m_carregando separates the grid's own filling from the user's typing, so
 * code that fills cells must set it first.
 */
#include "fiscal/cadastros/windows/uFiscalRegrasICMSEstados.h"

#include "core/access/funcaoPermissoes.h"
#include "core/data/funcaoCarimbo.h"
#include "core/data/conexao/uBanco.h"
#include "core/mensagens.h"
#include "core/text/formato/formatoRegional.h"
#include "core/text/formato/funcaoMoeda.h"
#include "fiscal/cadastros/funcaoRegrasICMS.h"

#include <QApplication>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSqlError>
#include <QSqlQuery>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {
enum Coluna { ColUF, ColAliquota, ColFCP, ColCST };

// Two decimals with a comma: 17.5 becomes "17,50", and a null value becomes "0,00". textoNumero
// reads this form back when the row is saved.
QString numeroTexto(const QVariant& v) { return QString::number(v.toDouble(), 'f', 2).replace('.', ','); }
// A rate typed in the regional form ("17,5"), or with a point as its decimal ("17.5"): the
// kit's reader of a typed number kept as typed; an empty cell is 0.
double textoNumero(const QString& t, bool* ok)
{
    if (t.trimmed().isEmpty()) {
        *ok = true;
        return 0;
    }
    const std::optional<double> v = numeroDigitado(t.trimmed());
    *ok = v.has_value();
    // Text that is no number also gives 0, the same as an empty cell, so the caller has to look at
    // ok and not at the result.
    return v.value_or(0);
}
}

TformFiscalRegrasICMSEstados::TformFiscalRegrasICMSEstados(QWidget* pai)
    : TformDialogoBase(QStringLiteral("formFiscalRegrasICMSEstados"), pai)
{
    setWindowTitle(QStringLiteral(".:: Configuração Massiva de Alíquotas ICMS por Estado ::."));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("ALÍQUOTAS ICMS POR ESTADO"), this));
    grade = new QTableWidget(0, 4, this);
    grade->setObjectName(QStringLiteral("GridEstados"));
    grade->setHorizontalHeaderLabels({QStringLiteral("UF"), QStringLiteral("Alíquota Interna (%)"), QStringLiteral("FCP (%)"),
                                      QStringLiteral("CST Padrão")});
    grade->horizontalHeader()->setStretchLastSection(true);
    layout->addWidget(grade, 1);
    btnInicializar = new QPushButton(QStringLiteral("Inicializar/Atualizar Lista de Estados"), this);
    btnInicializar->setObjectName(QStringLiteral("btnInicializar"));
    layout->addWidget(btnInicializar);
    connect(btnInicializar, &QPushButton::clicked, this, &TformFiscalRegrasICMSEstados::inicializar);
    // QTableWidget emits cellChanged for cells set by code too. Without the flag, carregar would
    // save each row while it is half filled, with the cells still missing read as 0.
    connect(grade, &QTableWidget::cellChanged, this, [this](int linha, int) {
        if (!m_carregando) gravarLinha(linha);
    });
}

void TformFiscalRegrasICMSEstados::showEvent(QShowEvent* e)
{
    TformDialogoBase::showEvent(e);
    if (!exigirPermissao(Permissao::CadastrarOperacoesFiscais, true, this)) return;
    carregar();
    inicializar();
}

void TformFiscalRegrasICMSEstados::carregar()
{
    m_carregando = true;
    grade->setRowCount(0);
    const ConsultaSQL c = consultaRegrasICMSEstados();
    QSqlQuery q(formBanco().Banco());
    q.prepare(c.texto);
    for (const QVariant& v : c.valores) q.addBindValue(v);
    if (q.exec()) {
        while (q.next()) {
            const int l = grade->rowCount();
            grade->insertRow(l);
            auto* uf = new QTableWidgetItem(q.value("uf").toString());
            uf->setFlags(uf->flags() & ~Qt::ItemIsEditable);
            // The row's id travels with the UF cell, and gravarLinha takes it from there. The cell
            // is read-only, so the state shown and the id cannot drift apart by typing.
            uf->setData(Qt::UserRole, q.value("id"));
            grade->setItem(l, ColUF, uf);
            grade->setItem(l, ColAliquota, new QTableWidgetItem(numeroTexto(q.value("aliquotainterna"))));
            grade->setItem(l, ColFCP, new QTableWidgetItem(numeroTexto(q.value("fcp"))));
            grade->setItem(l, ColCST, new QTableWidgetItem(q.value("cst").toString()));
        }
    }
    m_carregando = false;
}

void TformFiscalRegrasICMSEstados::inicializar()
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    QString erro;
    const bool ok = inicializarRegrasICMSEstados(formBanco().Banco(), &erro);
    // The cursor is restored before a message can open, so the wait cursor does not stay over the
    // error box. The grid is loaded again even after a failure and shows what is stored.
    QApplication::restoreOverrideCursor();
    if (!ok) mensagens().erro(QStringLiteral("Erro ao atualizar lista: ") + erro);
    carregar();
}

void TformFiscalRegrasICMSEstados::gravarLinha(int linha)
{
    const QString id = grade->item(linha, ColUF)->data(Qt::UserRole).toString();
    bool okA = false, okF = false;
    const double aliquota = textoNumero(grade->item(linha, ColAliquota) ? grade->item(linha, ColAliquota)->text() : QString(), &okA);
    const double fcp = textoNumero(grade->item(linha, ColFCP) ? grade->item(linha, ColFCP)->text() : QString(), &okF);
    if (!okA || !okF) {
        mensagens().avisar(QStringLiteral("Informe um número válido."));
        // The row is not written and the typed text stays in the cell. One bad number holds back
        // the whole row, including its other rate and its CST.
        return;
    }
    // The whole row is written whichever cell changed. Status 1 and the state-default kind go with
    // it each time.
    QVariantMap campos{{"aliquotainterna", aliquota}, {"fcp", fcp},
                       {"cst", grade->item(linha, ColCST) ? grade->item(linha, ColCST)->text().trimmed() : QString()},
                       {"status", 1}, {"tipo", kICMSPadraoUF}};
    QString erro;
    if (!atualizarLinha(formBanco().Banco(), QStringLiteral("fiscalicms"), id, campos, &erro))
        mensagens().erro(comDetalheTecnico(QStringLiteral("Erro ao salvar a alíquota."), erro));
}

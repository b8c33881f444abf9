/*
 * Edits one row of fiscalregrascfops, a rule of the operation in operacaoid, which the caller sets
 * before loading because valoresNovo and aoCarregar both read it. Most fields are tied to their
 * columns through montarCampos; the replacement CSOSN and the out-of-state box are not, so
 * aoCarregar fills them from the record and validar writes them back. documentoFiscal.cpp reads
 * these rules to give the lines of a sale their CFOP and codes.
 */
#include "fiscal/cadastros/windows/uOperacoesFiscaisRegra.h"

#include "core/access/tabelaPermissoes.h"
#include "core/data/conexao/uBanco.h"
#include "core/mensagens.h"
#include "fiscal/cadastros/funcaoOperacoesFiscais.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QSqlQuery>
#include <QVBoxLayout>

namespace {
QList<OpcaoCombo> comboDe(const OpcoesFiscais& l)
{
    QList<OpcaoCombo> r;
    for (const auto& [codigo, texto] : l) r.append({texto, codigo});
    return r;
}
}

TformOperacoesFiscaisRegra::TformOperacoesFiscaisRegra(QWidget* pai)
    : TformFormularioBase(QStringLiteral("formOperacoesFiscaisRegra"), QStringLiteral("fiscalregrascfops"), pai)
{
    setWindowTitle(QStringLiteral(".:: Cadastro de Regra para Operação Fiscal ::."));
    btnSalvar->setText(QStringLiteral("Salvar Regra de CFOP"));
    btnCancelar->setText(QStringLiteral("Cancelar"));
    const QString dica = QStringLiteral("Deixe em branco se desejar manter a classificação do cadastro do produto...");
    auto* corpo = new QWidget(this);
    new QVBoxLayout(corpo);
    QFormLayout* f = montarCampos(corpo, {
        {.rotulo = "Aplicar o CFOP:", .coluna = "cfop", .nome = "edCFOP"},
        {.rotulo = "Em produtos classificados com CSOSN:", .coluna = "csosn", .nome = "cbCSOSN", .opcoes = comboDe(opcoesCSOSN())},
        {.rotulo = "CST:", .coluna = "cst", .nome = "cbCST", .opcoes = comboDe(opcoesCSTICMS())},
    });
    cbCSOSNNovo = new QComboBox(corpo);
    cbCSOSNNovo->setObjectName(QStringLiteral("cbCSOSNNovo"));
    cbCSOSNNovo->setEditable(true);
    // Added in the order of opcoesCSOSN() and without their codes: aoCarregar depends on that
    // order to turn a stored code into an index.
    for (const auto& [codigo, texto] : opcoesCSOSN()) cbCSOSNNovo->addItem(texto);
    cbCSOSNNovo->lineEdit()->setPlaceholderText(dica);
    cbCSOSNNovo->setToolTip(dica);
    f->addRow(QStringLiteral("Substituir CSOSN do produto nessa operação por:"), cbCSOSNNovo);
    QFormLayout* resto = montarCampos(corpo, {
        {.rotulo = "Substituir CST do produto nessa operação por:", .coluna = "cstnovo", .nome = "edCSTNovo", .dica = dica},
        {.rotulo = "Origem", .coluna = "origem", .nome = "cbOrigem", .opcoes = comboDe(opcoesOrigem())},
    });
    ckForaDoEstado = new QCheckBox(QStringLiteral("Fora do Estado?"), corpo);
    ckForaDoEstado->setObjectName(QStringLiteral("ckForaDoEstado"));
    resto->addRow(ckForaDoEstado);
    // The lookups by column name come after both montarCampos calls, since the second one creates
    // origem.
    cbCSOSN = controle<QComboBox>(QStringLiteral("csosn"));
    cbCST = controle<QComboBox>(QStringLiteral("cst"));
    cbOrigem = controle<QComboBox>(QStringLiteral("origem"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(corpo, 1);
    layout->addWidget(barraBotoes());
}

QVariantMap TformOperacoesFiscaisRegra::valoresNovo() const { return valoresNovaRegra(operacaoid); }

QString TformOperacoesFiscaisRegra::permissao() const { return textoPermissao(Permissao::CadastrarOperacoesFiscais); }

void TformOperacoesFiscaisRegra::aoCarregar()
{
    QSqlQuery q(formBanco().Banco());
    q.prepare(QStringLiteral("SELECT \"tipo\" FROM \"fiscaloperacoes\" WHERE \"id\" = ?"));
    q.addBindValue(operacaoid);
    // A failed read or an operation not found counts as outgoing. validar hands this type to
    // validarRegraCFOP, so loading must come first.
    m_tipoOperacao = q.exec() && q.next() ? q.value(0).toInt() : kOperacaoSaida;
    // A rule with no CST starts at 00; redrawing puts it on screen, and validar reads it from the
    // record.
    if (registro().valor(QStringLiteral("cst")).toString().isEmpty()) {
        registro().definir(QStringLiteral("cst"), QStringLiteral("00"));
        exibirRegistro();
    }
    const QString novo = registro().valor(QStringLiteral("csosnnovo")).toString();
    int i = 0;
    for (int k = 0; k < opcoesCSOSN().size(); ++k)
        if (!novo.isEmpty() && opcoesCSOSN().at(k).first == novo) i = k;
    cbCSOSNNovo->setCurrentIndex(i);
    // Index 0 means the first option, a blank code or one not in the list. The edit text then
    // becomes the stored value itself, so a blank shows the hint and an unlisted code stays
    // readable.
    if (i == 0) cbCSOSNNovo->setEditText(novo);
    ckForaDoEstado->setChecked(registro().valor(QStringLiteral("interno")).toInt() == kRegraForaDoEstado);
}

bool TformOperacoesFiscaisRegra::validar()
{
    RegraCFOP r;
    r.cfop = registro().valor(QStringLiteral("cfop")).toString();
    r.csosn = cbCSOSN->currentText();
    // Blank keeps the product's own code in the document; a rule for 101 with 500 here sends the
    // line out as 500.
    r.csosnnovo = cbCSOSNNovo->currentText();
    r.cst = registro().valor(QStringLiteral("cst")).toString();
    r.cstnovo = registro().valor(QStringLiteral("cstnovo")).toString();
    r.origem = cbOrigem->currentText();
    // Montagem::carregar reads rules with interno 1 for a document inside the state and 0 for the
    // others, abroad included.
    r.interno = ckForaDoEstado->isChecked() ? kRegraForaDoEstado : kRegraDentroDoEstado;
    const QString recusa = validarRegraCFOP(r, m_tipoOperacao);
    if (!recusa.isEmpty()) {
        mensagens().avisar(recusa);
        return false;
    }
    // The record is changed only after the rule is accepted, so a refusal leaves it as it was.
    registro().definir(QStringLiteral("cfop"), r.cfop);
    registro().definir(QStringLiteral("csosn"), r.csosn);
    registro().definir(QStringLiteral("csosnnovo"), r.csosnnovo);
    registro().definir(QStringLiteral("origem"), r.origem);
    registro().definir(QStringLiteral("cst"), r.cst);
    registro().definir(QStringLiteral("interno"), r.interno);
    return true;
}

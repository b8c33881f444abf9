/*
 * Opens windows of other modules by their registered name, so callers need neither their headers
 * nor their classes. Most functions here pack their arguments into a map of presets and pass it to
 * abrir(), which asks ganchosMenu() for the creator, runs the dialog and frees it. The functions
 * ending in Disponivel tell beforehand whether a window is registered, since opening one that is
 * not does nothing and reports nothing.
 */
#include "modules/servicos/windows/abrirPorNome.h"

#include "core/ganchos.h"
#include "core/text/codigos/funcaoUUID.h"
#include "core/windows/comandos/escolherRegistrada.h"

#include <QDialog>
#include <QVariantMap>

#include <utility>

namespace {
// These must match the registered names letter by letter. A misspelt one still compiles, but its
// window would count as not available.
const QString kJanelaVenda = QStringLiteral("TformComerciosFormulario");
const QString kJanelaLancamento = QStringLiteral("TformLancamentosFormulario");
const QString kJanelaLancamentos = QStringLiteral("TformLancamentosPesquisa");
const QString kJanelaQuitacao = QStringLiteral("TformLancamentosQuitacao");
const QString kJanelaCarnes = QStringLiteral("TformCarnes");
const QString kJanelaCupom = QStringLiteral("TformComerciosCupom");
const QString kJanelaLinhaSemCadastro = QStringLiteral("TformComercioSemCadastro");
const QString kJanelaTarifas = QStringLiteral("TformOcupacoesTarifasPesquisa");

// Only checks that a creator is registered under the name; no window is built.
bool registrada(const QString& nome) { return static_cast<bool>(ganchosMenu().janela(nome)); }

// Shows the window modally with those presets; a window its module keeps for the whole run
// (manter) is not freed here.
void abrir(QWidget* pai, const QString& nome, const QVariantMap& predefinicoes, bool manter = false)
{
    const GanchosMenu::CriarJanela criar = ganchosMenu().janela(nome);
    if (!criar) return;
    QWidget* janela = criar(pai, predefinicoes, nullptr);
    if (!janela) return;
    // exec() returns once the dialog is closed, so the delete below comes after the user is done
    // with it. Its result is dropped: callers learn nothing here about how the window was closed.
    if (auto* dialogo = qobject_cast<QDialog*>(janela)) dialogo->exec();
    if (!manter) delete janela;
}
}

bool vendaDisponivel() { return registrada(kJanelaVenda); }

// All eight presets are passed, empty ones included, unlike in abrirLancamento(). The final true
// is manter: the sale window outlives this call and must not be deleted here.
void abrirVenda(QWidget* pai, const AberturaVenda& v)
{
    abrir(pai, kJanelaVenda,
          {{QStringLiteral("id"), v.id},
           {QStringLiteral("tipo"), v.tipo},
           {QStringLiteral("subtipo"), v.subtipo},
           {QStringLiteral("comanda"), v.comanda},
           {QStringLiteral("identificacao"), v.identificacao},
           {QStringLiteral("pessoaid"), v.pessoaid},
           {QStringLiteral("contratoid"), v.contratoid},
           {QStringLiteral("projetoid"), v.projetoid}},
          true);
}

// The new id is made before the window opens, so the negotiation has its identity from the start.
// Fields not named here keep the defaults of AberturaVenda.
void abrirNovaNegociacao(QWidget* pai, int tipo, const QString& contratoid, const QString& projetoid)
{
    abrirVenda(pai, {.id = novoId(), .tipo = tipo, .contratoid = contratoid, .projetoid = projetoid});
}

bool lancamentoDisponivel() { return registrada(kJanelaLancamento); }

void abrirLancamento(QWidget* pai, const AberturaLancamento& l)
{
    // Only the links given: an entry of an animal, say, is given no register.
    QVariantMap p{{QStringLiteral("id"), l.id}};
    // Pairs each preset key with the address of its field. The pointers refer to l, so they hold
    // only during this call.
    const std::pair<const char*, const QString*> vinculos[] = {
        {"caixaid", &l.caixaid}, {"pessoaid", &l.pessoaid}, {"pessoaidPagar", &l.pessoaidPagar},
        {"comercioid", &l.comercioid},
        {"contratoid", &l.contratoid}, {"projetoid", &l.projetoid}, {"osid", &l.osid},
        {"animalid", &l.animalid}};
    // An empty link leaves its key out of the map instead of passing an empty text. With only id
    // and osid filled, the window gets just those two presets.
    for (const auto& [chave, valor] : vinculos)
        if (!valor->isEmpty()) p.insert(QString::fromLatin1(chave), *valor);
    abrir(pai, kJanelaLancamento, p);
}

bool extratoDisponivel() { return registrada(kJanelaLancamentos); }

void abrirExtrato(QWidget* pai, const ExtratoLancamentos& e)
{
    QVariantMap p{{QStringLiteral("comercioid"), e.comercioid},
                  {QStringLiteral("osid"), e.osid},
                  {QStringLiteral("documentos"), e.documentos},
                  {QStringLiteral("contratoid"), e.contratoid},
                  {QStringLiteral("projetoid"), e.projetoid},
                  {QStringLiteral("datainicial"), e.datainicial},
                  {QStringLiteral("datafinal"), e.datafinal}};
    // All five boxes are switched on, so the statement opens with transfers, credits, debits,
    // receivables and payables all ticked.
    for (const char* caixa : {"checkTransferencia", "checkCredito", "checkDebito", "checkReceber", "checkPagar"})
        p.insert(QString::fromLatin1(caixa), true);
    abrir(pai, kJanelaLancamentos, p);
}

// Does not go through abrir(), which returns nothing, because here the caller needs the picked id.
QString escolherLancamentoNaPesquisa(QWidget* pai) { return escolherNaJanelaRegistrada(pai, kJanelaLancamentos); }

bool quitacaoDisponivel() { return registrada(kJanelaQuitacao); }

void quitarLancamento(QWidget* pai, const QString& lancamentoId, int operacao, double valor)
{
    abrir(pai, kJanelaQuitacao,
          {{QStringLiteral("id"), lancamentoId}, {QStringLiteral("operacao"), operacao}, {QStringLiteral("valor"), valor}});
}

bool carnesDisponivel() { return registrada(kJanelaCarnes); }

void abrirCarnes(QWidget* pai, const QString& sql, const QVariantList& valores)
{
    abrir(pai, kJanelaCarnes, {{QStringLiteral("sql"), sql}, {QStringLiteral("valores"), valores}});
}

bool cupomDisponivel() { return registrada(kJanelaCupom); }

// Preset keys are case-sensitive: "OrigemID" has to keep its capitals, while the other three are
// all lower case.
void abrirCupom(QWidget* pai, const QString& comercioId, double total, double totalLancado, const QString& origem)
{
    abrir(pai, kJanelaCupom,
          {{QStringLiteral("comercioid"), comercioId},
           {QStringLiteral("total"), total},
           {QStringLiteral("totallancado"), totalLancado},
           {QStringLiteral("OrigemID"), origem}});
}

void abrirLinhaSemCadastro(QWidget* pai, const QString& linhaId, const QString& comercioId)
{
    abrir(pai, kJanelaLinhaSemCadastro, {{QStringLiteral("id"), linhaId}, {QStringLiteral("comercioid"), comercioId}});
}

// The empty map means the window opens without presets.
void abrirTarifasHospedagem(QWidget* pai) { abrir(pai, kJanelaTarifas, {}); }

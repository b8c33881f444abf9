/*
 * Turns the setup wizard's answers into ini settings and first database rows. The answers should
 * pass the validation first, because the later functions do not look for unanswered questions and
 * none of them calls it. One path derives the button slots and the hidden menus and writes both
 * ini files; the other fills empty tables, taking the owner of the new rows from the session.
 * Failures come back as text for the caller to show.
 */
#include "core/startup/uAssistenteInicialLogica.h"

#include "core/data/funcaoCarimbo.h"
#include "core/settings/funcaoConfigINI.h"
#include "core/startup/funcaoEmpresaImovel.h"
#include "core/data/conexao/uBanco.h"
#include "core/session/uVariaveisGlobais.h"

#include <QSqlError>
#include <QSqlQuery>

namespace {
// An unanswered -1 makes both sim and nao false, so neither can stand in for the negation of the
// other.
bool sim(int r) { return r == 0; }
bool nao(int r) { return r == 1; }

// -1: error, 0: no rows, 1: rows
int temLinhas(QSqlDatabase db, const QString& tabela, QString* erro)
{
    QSqlQuery q(db);
    // A table name cannot be a bound parameter, so it is joined into the SQL text; callers pass
    // fixed names.
    if (!q.exec("SELECT FIRST 1 \"id\" FROM \"" + tabela + "\"")) {
        if (erro) *erro = q.lastError().text();
        return -1;
    }
    return q.next() ? 1 : 0;
}
}

const QStringList& modulosMenu()
{
    static const QStringList m = {"MenuLocais",  "MenuPessoas",   "MenuItens",      "MenuVendas",     "MenuCompras",
                                  "MenuFinanceiro", "MenuEstoques", "MenuProducao", "MenuAlugueis",   "MenuOperacional",
                                  "MenuHospedagem", "MenuAgro",    "MenuFerramentas", "MenuAjuda"};
    return m;
}

QString validarRespostasAssistente(const RespostasAssistente& r, bool* campoNome)
{
    // Cleared before the checks, so a flag left true by an earlier call cannot point at the name
    // again.
    if (campoNome) *campoNome = false;
    if (r.nomeEmpresa.trimmed().isEmpty()) {
        if (campoNome) *campoNome = true;
        return QStringLiteral("Informe o nome da sua empresa ou negócio.");
    }
    if (r.vendeProdutos < 0)
        return QStringLiteral("Informe se você vende ou não produtos. Caso sim, nós vamos habilitar o Cadastro de Produtos e Controle de Estoques.");
    if (r.vendeServicos < 0)
        return QStringLiteral("Informe se você vende ou não serviços. Caso sim, nós vamos habilitar o Cadastro de Serviços.");
    if (r.alugueis < 0)
        return QStringLiteral("Informe se você trabalha ou não com alugueis de itens ou imóveis. Caso sim, nós vamos habilitar o menu \"Aluguéis\".");
    if (r.agro < 0)
        return QStringLiteral("Informe se você quer ou não usar o módulo Agro. Informe \"Sim\", apenas se quiser habilitar o cadastro de animais.");
    if (r.hospedagem < 0)
        return QStringLiteral("Informe se deseja ou não usar o Módulo Hospedagem. Caso não for usar, escolha a opção \"Não preciso\".");
    if (r.producao < 0)
        return QStringLiteral("Informe se os itens que você vai trabalhar precisa ou não serem produzidos.");
    if (r.contratos < 0)
        return QStringLiteral("Informe se você deseja ou não usar o Módulo \"Contratos\". Marque \"Sim\" caso queira vender \"parcelado\" e esta venda está relacionada a um serviço que é cobrado mensalmente.");
    if (r.projetos < 0) return QStringLiteral("Informe se você deseja ou não usar o Módulo \"Projetos\".");
    return {};
}

QStringList slotsBotoesAssistente(const RespostasAssistente& r)
{
    // Starts as twenty empty texts, so a slot that no answer fills stays empty. Index 10 is such a
    // slot for every set of answers.
    QStringList s(20);
    // False only when both questions were answered "Não"; one kind of sale is enough to offer the
    // sale buttons.
    const bool vende = !(nao(r.vendeProdutos) && nao(r.vendeServicos));
    // Here 0 is the refusal and 1 to 5 are kinds, so sim() would read this answer backwards.
    const bool hospeda = r.hospedagem >= 1;
    s[0] = "MenuCadastroPessoas";
    if (vende) {
        s[1] = "MenuVendaComandas";
        s[2] = "MenuNovaVenda";
        s[3] = hospeda ? "MenuOcupacoes" : "MenuNovaCompra";
        s[4] = hospeda ? "MenuFNRH" : "MenuControleEstoques";
    }
    s[5] = "MenuExtratoLancamentos";
    s[6] = "MenuContasReceber";
    s[7] = "MenuContasReceberCliente";
    s[8] = "MenuFiados";
    s[9] = "MenuContasPagar";
    if (r.agendamento) s[11] = "MenuAgendamento";
    if (r.ordensServico) s[12] = "MenuOrdensServico";
    if (r.tarefas) s[13] = "MenuTarefas";
    if (r.quadroHorarios) s[14] = "MenuQuadroHorarios";
    // Slot 15 is shared: the animals button wins, and the ticket button appears only when the agro
    // answer is not "Sim".
    if (sim(r.agro))
        s[15] = "MenuAnimais";
    else if (r.chamados)
        s[15] = "MenuAbrirChamado";
    if (sim(r.vendeProdutos)) s[16] = "MenuProdutos";
    if (sim(r.vendeServicos)) s[17] = "MenuServicos";
    if (sim(r.contratos)) s[18] = "MenuContratos";
    if (sim(r.projetos)) s[19] = "MenuProjetos";
    return s;
}

QStringList modulosOcultosAssistente(const RespostasAssistente& r)
{
    QStringList o;
    if (nao(r.alugueis)) o << "MenuAlugueis";
    if (nao(r.agro)) o << "MenuAgro";
    if (!r.operacional) o << "MenuOperacional";
    // Compared with 0 directly, here and for producao, because in these two answers 0 means not
    // needed while 1 is a real use; nao() would hide the wrong case.
    if (r.hospedagem == 0) o << "MenuHospedagem";
    if (nao(r.vendeProdutos)) o << "MenuEstoques";
    if (r.producao == 0) o << "MenuProducao";
    // Needs both refusals: a business that sells only services loses MenuEstoques but keeps
    // MenuItens.
    if (nao(r.vendeProdutos) && nao(r.vendeServicos)) o << "MenuItens";
    return o;
}

bool gravarBotoesEMenusAssistente(const RespostasAssistente& r, QString* erro)
{
    // The chosen buttons are packed to the front; the remaining keys stay empty.
    QList<QPair<QString, QString>> botoes;
    // The key number is the count packed so far plus one. With nothing sold, slots 1 to 4 are
    // empty, so slot 0 becomes b1 and slot 5 becomes b2.
    for (const QString& b : slotsBotoesAssistente(r))
        if (!b.isEmpty()) botoes.append({"b" + QString::number(botoes.size() + 1), b});
    while (botoes.size() < 20) botoes.append({"b" + QString::number(botoes.size() + 1), QString()});
    const QStringList ocultos = modulosOcultosAssistente(r);
    QList<QPair<QString, QString>> menus;
    // Visible modules get an explicit "true" as well, so a later run of the wizard can bring back
    // a menu it hid before.
    for (const QString& m : modulosMenu()) menus.append({m, ocultos.contains(m) ? "false" : "true"});
    // menus.ini is not tried when botoes.ini fails; when only menus.ini fails, the new buttons are
    // already written.
    const bool ok = gravarINIValores("botoes", botoes, "botoes.ini") && gravarINIValores("Menus", menus, "menus.ini");
    if (!ok && erro) *erro = QStringLiteral("Não foi possível gravar as configurações de botões e menus.");
    return ok;
}

bool criarPrimeirosRegistrosAssistente(const RespostasAssistente& r, QString* erro)
{
    QSqlDatabase db = formBanco().Banco();
    const QString nome = r.nomeEmpresa.toUpper();
    QString e;
    const int empresas = temLinhas(db, "empresas", &e);
    if (empresas < 0) {
        if (erro) *erro = "Erro ao verificar empresas: " + e;
        return false;
    }
    if (empresas == 0) {
        const QString id = lerSessao(&TSessaoGlobal::firebaseLocalUID);
        if (inserirLinha(db, "empresas", {{"id", id}, {"status", 1}, {"descricao", nome}, {"nome", nome}, {"apelido", nome}}, &e)
                .isEmpty()) {
            if (erro) *erro = "Erro ao criar a primeira empresa: " + e;
            return false;
        }
        // Must come before the session is read below, so that the register and the property
        // receive the new company's id.
        selecionarEmpresa(id, nome);
    }
    // With companies already present this is the current selection. With none selected the rows
    // would have no owner, so the step ends there as a success.
    const QString empresa = lerSessao(&TSessaoGlobal::empresaId);
    if (empresa.isEmpty()) return true;

    const int caixas = temLinhas(db, "caixas", &e);
    // The insert runs only when the count is exactly 0. A failed count and a failed insert both
    // leave their reason in e and share one message.
    if (caixas < 0 || (caixas == 0 && inserirLinha(db, "caixas", {{"id", empresa}, {"empresaid", empresa}, {"tipo", 1}, {"nome", "CAIXA 01"}, {"status", 1}}, &e).isEmpty())) {
        if (erro) *erro = "Erro ao criar o primeiro caixa: " + e;
        return false;
    }
    // A failure here does not undo the earlier steps. Each table is checked for itself, so a
    // repeated call skips those that already have a row and carries on.
    const int imoveis = temLinhas(db, "imoveis", &e);
    if (imoveis < 0 || (imoveis == 0 && inserirLinha(db, "imoveis", {{"id", empresa}, {"empresaid", empresa}, {"nome", nome}, {"status", 1}}, &e).isEmpty())) {
        if (erro) *erro = "Erro ao criar o primeiro imóvel: " + e;
        return false;
    }
    return true;
}

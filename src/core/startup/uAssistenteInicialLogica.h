#pragma once
#include <QString>
#include <QStringList>

// The setup wizard's answers and what follows from them: the twenty start-screen buttons
// (botoes.ini), the module menus that stay visible (menus.ini), and on a fresh database the
// first company, cash register and property.
struct RespostasAssistente
{
    QString nomeEmpresa;
    // Index of the chosen answer, -1 when unanswered. Yes/no questions: 0 "Sim", 1 "Não".
    int vendeProdutos = -1;
    int vendeServicos = -1;
    int alugueis = -1;
    int agro = -1;
    int hospedagem = -1; // 0 "- Não preciso!", 1..5 a lodging kind
    int producao = -1;   // 0 buys only, 1 produces all, 2 produces some
    int contratos = -1;
    int projetos = -1;
    bool operacional = false;
    bool agendamento = false;
    bool ordensServico = false;
    bool tarefas = false;
    bool quadroHorarios = false;
    bool chamados = false;
};

// The message of the first check that fails, empty when every answer is given.
// campoNome is set when the company name is what is missing.
QString validarRespostasAssistente(const RespostasAssistente& r, bool* campoNome = nullptr);

// The twenty slots in order (an empty text is an empty slot).
QStringList slotsBotoesAssistente(const RespostasAssistente& r);
// The module keys of menus.ini that the answers hide.
QStringList modulosOcultosAssistente(const RespostasAssistente& r);
// The fourteen module keys of menus.ini.
const QStringList& modulosMenu();

// Writes botoes.ini (packed slots b1..b20) and menus.ini ("true"/"false" per module).
bool gravarBotoesEMenusAssistente(const RespostasAssistente& r, QString* erro = nullptr);

// On a database without companies creates the first company (id = the account key), and
// then, when no row exists in each table, the first cash register "CAIXA 01" and the first
// property, both with the selected company's id. The selected company is stored in the
// session and in config-local.ini. Answers false with the reason when a row could not be
// written.
bool criarPrimeirosRegistrosAssistente(const RespostasAssistente& r, QString* erro = nullptr);

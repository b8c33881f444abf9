#pragma once
#include "core/data/filtroSQL.h"

#include <QDateTime>
#include <QSqlDatabase>
#include <QString>

#include <optional>

// Cash registers ("caixas"): any place where the company's money sits (a drawer, a card
// acquirer, a bank account, a withdrawal destination, a wallet). A register is open or closed;
// the state is kept in its status and, again, in its latest active opening or closing entry
// (operacao 3, categoria "ABERTURA DE CAIXA" or "FECHAMENTO DE CAIXA"), and the entry wins
// when the two disagree.
//
// The session's working register (SessaoGlobal.caixaId) is where the windows book money. Only
// an open register becomes it, and only through a choice made to book: a choice made to fill
// a register field of a record (lookup only) leaves the session as it was.
//
// An employee who is not the administrator sees and uses only the registers he is linked to:
// an active "pessoasvinculos" row with tabela 'caixas'.

inline constexpr int kStatusCaixaAberto = 0;
inline constexpr int kStatusCaixaFechado = 1;
inline constexpr int kStatusCaixaRemovido = -1;

inline constexpr const char* kCategoriaAberturaCaixa = "ABERTURA DE CAIXA";
inline constexpr const char* kCategoriaFechamentoCaixa = "FECHAMENTO DE CAIXA";
inline constexpr const char* kTabelaVinculoCaixas = "caixas";

// Kinds of register, stored as text.
inline constexpr const char* kTipoCaixaGaveta = "1";
inline constexpr const char* kTipoCaixaCartao = "2";
inline constexpr const char* kTipoCaixaContaBancaria = "3";
inline constexpr const char* kTipoCaixaRetirada = "4";

// The rights of the registers.
inline constexpr const char* kPermissaoCadastrarCaixas = "Cadastrar Caixas";
inline constexpr const char* kPermissaoAbrirCaixas = "Abrir Caixas";
inline constexpr const char* kPermissaoFecharCaixas = "Fechar Caixas";
inline constexpr const char* kPermissaoConsultarCaixas = "Consultar Caixas";
inline constexpr const char* kPermissaoCaixasTodosProfissionais = "Abrir/Fechar Caixas de Todos Profissionais";
inline constexpr const char* kPermissaoVerValoresFechamento = "Ver Valores no Fechamento do Caixa";
inline constexpr const char* kPermissaoVerSaldoUltimoFechamento = "Ver Saldo do Último Fechamento";
inline constexpr const char* kPermissaoFecharComVendasPendentes = "Fechar Caixas com Vendas Pendentes";

// "Gaveta (Dinheiro)", "Cartão", "Conta Bancária", "Retirada / Saída"; any other kind "Carteira".
QString nomeTipoCaixa(const QString& tipo);
QString nomeStatusCaixa(int status);

// The register list: not removed; of the selected company or of none; for an employee who is
// not the administrator and lacks todosProfissionais, only linked registers. By name, with the
// status text (statustexto) and the kind's name (tiponome).
ConsultaSQL consultaCaixas(bool todosProfissionais);
// The chooser: the same without the right's widening; withdrawal registers only with
// incluirRetirada.
ConsultaSQL consultaCaixasEscolha(bool incluirRetirada);
// Registers whose kind is an empty text are stored as kind 0 ("Carteira"); errors are ignored.
void repararTiposCaixas();

// Whether the person is linked to the register (always for the logged administrator). A
// database error is told ("Erro #57 Permissão de Caixa") and answers no.
bool caixaVerificarPermissao(const QString& caixaId, const QString& pessoaId);
// The same for a server's request, on db, whoever is logged at the desktop: whether the person
// (not the administrator, whom the caller tells apart) is linked to the register by an active
// link. False with erro set when the read failed.
bool caixaVinculadoPessoa(const QSqlDatabase& db, const QString& caixaId, const QString& pessoaId, QString* erro = nullptr);

// The register's latest active opening or closing up to now.
struct OperacaoCaixa
{
    QString id;
    QString categoria;
    double valor = 0;
    QDateTime emissao;
    bool abertura() const;
};
// Nothing when the register has none; erro is set (and nothing answered) on a database error.
std::optional<OperacaoCaixa> caixaUltimaOperacaoLancamento(const QString& caixaId, QString* erro = nullptr);

// Whether the change the register's status asks for agrees with its latest entry: closing an
// open register (status 0) needs an opening as the latest entry; opening a closed one needs
// anything but an opening.
bool caixaUltimaOperacao(const QString& caixaId, int statusCaixa);

// Sets one register's status, stamped. False on any error or a missing register.
bool caixaAlterarStatus(const QString& caixaId, int novoStatus);

// Makes the status of the selected company's registers agree with their latest entries.
void validarStatusCaixas();

// Before the opening and closing window: a register marked closed whose latest entry is an
// opening may be kept open (asked); then the caller reloads instead of going on (false).
bool validarCaixaFechamento(const QString& caixaId, int statusCaixa);

// The register's row fields; nothing when it does not exist.
struct DadosCaixa
{
    QString id;
    QString empresaId;
    QString tipo;
    QString nome;
    QString descricao;
    QString caixaGeralId;
    int status = kStatusCaixaFechado;
};
std::optional<DadosCaixa> carregarCaixa(const QString& caixaId, QString* erro = nullptr);

// Whether money may be booked to the register: it exists, is not removed and is open.
// motivo holds the user's message otherwise.
bool caixaPodeReceberLancamentos(const QString& caixaId, QString* motivo = nullptr);

// The chooser's confirmation of a row. To book (somentePesquisa false) an open register becomes
// the session's working register; a closed one must be opened first (PrecisaAbrir). A lookup
// only picks the id and leaves the session's register alone.
enum class EscolhaCaixa { Escolhido, PrecisaAbrir };
EscolhaCaixa confirmarEscolhaCaixa(const QString& caixaId, int statusCaixa, bool somentePesquisa);
// After the register list was offered for a closed register: the register, read again, is
// chosen when it is open now (and becomes the working register); empty otherwise.
QString escolherCaixaAposAbertura(const QString& caixaId);

// The message of a caller that needed a working register and got none.
QString mensagemCaixaNaoEscolhido();

#pragma once
#include "core/data/filtroSQL.h"

#include <QList>
#include <QPair>
#include <QSqlDatabase>
#include <QString>
#include <QVariantMap>

// Fiscal operations (fiscaloperacoes) and their CFOP rules (fiscalregrascfops): the named
// defaults a sale is issued under, and per operation and side of the state border the CFOP an
// item of a given CSOSN or CST receives. Both tables belong to the whole account (no company
// column). Every path that writes them needs the right "Cadastrar Operações Fiscais -
// (Administrador)"; removal needs "Excluir Operações Fiscais".

inline constexpr int kOperacaoSaida = 1;
inline constexpr int kOperacaoEntrada = 0;
inline constexpr int kRegraDentroDoEstado = 1;
inline constexpr int kRegraForaDoEstado = 0;
inline constexpr int kComercioTipoQualquer = -2;
// The description keeps at most this many characters.
inline constexpr int kTamanhoNomeOperacao = 59;

// The list: active operations, with tiponome ("Entrada", "Saída", "Desconhecido").
struct FiltroOperacoesFiscais
{
    int nfe = 0;  // 1: only those offered for an NF-e
    int nfce = 0; // 1: only those offered for an NFC-e
    int comerciotipo = kComercioTipoQualquer; // 0 or more: only that sale type
    QString texto; // part of the name
};
ConsultaSQL consultaOperacoesFiscais(const FiltroOperacoesFiscais& f);
// The operation's active rules, with internotexto ("Dentro do Estado", "Fora do Estado").
ConsultaSQL consultaRegrasCFOP(const QString& operacaoId);

// A new operation's columns.
QVariantMap valoresNovaOperacao();
// A new rule's columns.
QVariantMap valoresNovaRegra(const QString& operacaoId);

// The texts the additional-information buttons put in infcpl.
QString textoPadraoSimplesNacional();
QString textoPadraoTributos();

// The fixed choice lists of the rule window: code and text, the empty entry first.
using OpcoesFiscais = QList<QPair<QString, QString>>;
const OpcoesFiscais& opcoesCSOSN();
const OpcoesFiscais& opcoesCSTICMS();
const OpcoesFiscais& opcoesOrigem();

// A rule as typed: texts of the choices (or the codes) are reduced to their codes and checked
// against the operation's direction. Answers the first refusal's message, empty when the rule
// may be saved (its fields then hold the codes).
struct RegraCFOP
{
    QString cfop;
    QString csosn;     // the chosen text or code
    QString csosnnovo; // the replace combo's text; empty keeps the item's
    QString cst;
    QString cstnovo;
    QString origem;    // the chosen text or digit
    int interno = kRegraDentroDoEstado;
};
QString validarRegraCFOP(RegraCFOP& regra, int tipoOperacao);

// The two ready-made operations with their six rules each, written under fixed ids: a new row
// is inserted, an existing one (also inactive or removed) gets the set's values back; other
// columns and rules added under other ids stay. Needs the right to register operations (told
// to the user when missing; false with erro empty). Each set is written in one transaction.
inline constexpr const char* kOperacaoVendaId = "9b82fba0e02540a506f8edb4cfe7a386";
inline constexpr const char* kOperacaoDevolucaoId = "35eca165128a422cb198fb16814a847c";
bool cadastrarOperacoesPadrao(QString* erro = nullptr);
bool cadastrarOperacaoDevolucaoFornecedor(QString* erro = nullptr);
// Whether the sale operation exists (any status but removed).
bool operacaoPadraoExiste(const QSqlDatabase& db);

#pragma once
#include <QString>
#include <QStringList>

#include <optional>

// Tax codes of a priced variant: the ICMS situation code of the simple tax regime (CSOSN) from
// the three choices the user makes (situation, tax substitution, credit permission), and the
// checks of the goods and reform codes typed on the fiscal tab. The windows that show these
// choices with controls of their own apply the results to them.

// Situations offered, in the list's order after its empty choice.
QStringList situacoesCSOSN(); // "TRIBUTADO", "ISENTO", "SUBSTITUIÇÃO", "NÃO TRIBUTADO", "OUTROS", "IMUNE"
inline constexpr int kCreditoNao = 0;
inline constexpr int kCreditoSim = 1;

// The code of the choices; a situation that is not in the table (or none) gives 102.
int calcularCSOSN(const QString& situacao, bool gerarST, int credito);

// The three choices that give the code; none for a code that is not in the table (the
// controls then show an empty situation, no tick and credit "Não").
struct ControlesCSOSN
{
    QString situacao;
    bool gerarST = false;
    int credito = kCreditoNao;
};
std::optional<ControlesCSOSN> exibirCSOSN(int codigo);

// Which of the two further choices the situation offers: the tick box for TRIBUTADO and
// ISENTO, the credit choice for TRIBUTADO only.
struct VisibilidadeCSOSN
{
    bool gerarST = false;
    bool credito = false;
};
VisibilidadeCSOSN ajustarControlesCSOSN(const QString& situacao);

// "101 - Tributada pelo Simples Nacional com permissão de crédito"; empty for another code.
QString descricaoCSOSN(int codigo);

// NCM keeps its digits and has 8 of them or none; CEST the same with 7. Empty when the
// digits pass, else the warning for the item (the value stays: it is a warning).
QString avisoNCM(const QString& digitos, const QString& nomeItem);
QString avisoCEST(const QString& digitos, const QString& nomeItem);

// IBS/CBS situation codes: the description under the box, "* CST IBS/CBS Não Definido *" for
// an empty or unknown code.
QString descricaoCSTIBSCBS(const QString& codigo);
bool cstIBSCBSValido(const QString& codigo);
// The check of a classification code against its CST; empty when it passes (or is empty).
enum class FalhaClassTrib { Nenhuma, SemCST, OutroCST, Tamanho };
FalhaClassTrib validarCClassTrib(const QString& cst, const QString& cclasstrib);
QString mensagemCClassTrib(FalhaClassTrib f, const QString& cst);

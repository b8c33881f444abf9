/*
 * Converts between the three ICMS choices and a CSOSN code through one table read in both
 * directions, and checks NCM, CEST and IBS/CBS codes. calcularCSOSN first asks
 * ajustarControlesCSOSN which choices count and then searches the table; exibirCSOSN goes from the
 * code back to the choices. The typed codes are checked by length, by prefix or against a table,
 * and the outcome is a warning text or a failure value that mensagemCClassTrib puts into words. No
 * call changes any shared state.
 */
#include "registers/itens/funcaoCSOSN.h"


#include <QHash>

namespace {
// These two must be spelled exactly as in kTabela: ajustarControlesCSOSN compares the situation
// with them, and calcularCSOSN compares the same text with the table.
const QString kTributado = QStringLiteral("TRIBUTADO");
const QString kIsento = QStringLiteral("ISENTO");

// One row for each code. situacao, st and credito together are the search key of calcularCSOSN,
// which takes the first match, so no two rows may share all three.
struct LinhaCSOSN
{
    int codigo;
    const char* situacao;
    bool st;
    int credito;
    const char* descricao;
};
// Codes whose further choices are hidden carry them off and "Não".
const LinhaCSOSN kTabela[] = {
    {101, "TRIBUTADO", false, kCreditoSim, "101 - Tributada pelo Simples Nacional com permissão de crédito"},
    {102, "TRIBUTADO", false, kCreditoNao, "102 - Tributada pelo Simples Nacional sem permissão de crédito"},
    {103, "ISENTO", false, kCreditoNao, "103 - Isenção do ICMS no Simples Nacional para faixa de receita bruta"},
    {201, "TRIBUTADO", true, kCreditoSim,
     "201 - Tributada pelo Simples Nacional com permissão de crédito e com cobrança do ICMS por substituição tributária"},
    {202, "TRIBUTADO", true, kCreditoNao,
     "202 - Tributada pelo Simples Nacional sem permissão de crédito e com cobrança do ICMS por substituição tributária"},
    {203, "ISENTO", true, kCreditoNao,
     "203 - Isenção do ICMS no Simples Nacional para faixa de receita bruta e com cobrança do ICMS por substituição "
     "tributária"},
    {300, "IMUNE", false, kCreditoNao, "300 - Imune"},
    {400, "NÃO TRIBUTADO", false, kCreditoNao, "400 - Não tributada pelo Simples Nacional"},
    {500, "SUBSTITUIÇÃO", false, kCreditoNao,
     "500 - ICMS cobrado anteriormente por substituição tributária (substituído) ou por antecipação"},
    {900, "OUTROS", false, kCreditoNao, "900 - Outros"},
};

// The table is built on the first call and lives until the program ends, so the returned reference
// stays valid.
const QHash<QString, QString>& tabelaIBSCBS()
{
    static const QHash<QString, QString> t{
        {"000", "Tributação integral"},
        {"010", "Tributação com alíquotas uniformes"},
        {"011", "Tributação com alíquotas uniformes reduzidas"},
        {"200", "Alíquota reduzida"},
        {"220", "Alíquota fixa"},
        {"221", "Alíquota fixa proporcional"},
        {"222", "Redução de Base de Cálculo"},
        {"400", "Isenção"},
        {"410", "Imunidade e não incidência"},
        {"510", "Diferimento"},
        {"515", "Diferimento com redução de alíquota"},
        {"550", "Suspensão"},
        {"620", "Tributação Monofásica"},
        {"800", "Transferência de crédito"},
        {"810", "Ajuste de IBS na ZFM"},
        {"811", "Ajustes"},
        {"820", "Tributação em documento específico"},
        {"830", "Exclusão da Base de Cálculo"},
    };
    return t;
}

QString avisoDigitos(const QString& digitos, int tamanho, const QString& codigo, const QString& nomeItem,
                     const QString& explicacao, const QString& emBranco)
{
    // Only the length is measured, so the caller must pass the digits without dots or other signs.
    // With a length of 8, "1234567" gives the warning while an empty text passes.
    if (digitos.isEmpty() || digitos.size() == tamanho) return {};
    return codigo + " \"" + nomeItem + "\" Inválido!\r\r" + explicacao + "\r\r" + emBranco;
}
}

QStringList situacoesCSOSN()
{
    // Each situation here has at least one row in kTabela; one added without a row would be given
    // 102 by calcularCSOSN.
    return {kTributado, kIsento, QStringLiteral("SUBSTITUIÇÃO"), QStringLiteral("NÃO TRIBUTADO"),
            QStringLiteral("OUTROS"), QStringLiteral("IMUNE")};
}

int calcularCSOSN(const QString& situacao, bool gerarST, int credito)
{
    const VisibilidadeCSOSN v = ajustarControlesCSOSN(situacao);
    // A hidden choice does not count, whatever it still holds.
    const bool st = v.gerarST && gerarST;
    // ISENTO with the tick on and credit still at "Sim" has its credit reset here and gives 203.
    // IMUNE with the tick on loses both choices and gives 300.
    const int cred = v.credito ? credito : kCreditoNao;
    for (const LinhaCSOSN& l : kTabela)
        if (situacao == QString::fromUtf8(l.situacao) && l.st == st && l.credito == cred) return l.codigo;
    // TRIBUTADO also ends here when credito is neither kCreditoNao nor kCreditoSim, because no row
    // matches.
    return 102;
}

// Feeding the choices found here back into calcularCSOSN returns the same code for every row of
// the table.
std::optional<ControlesCSOSN> exibirCSOSN(int codigo)
{
    for (const LinhaCSOSN& l : kTabela)
        if (l.codigo == codigo) return ControlesCSOSN{QString::fromUtf8(l.situacao), l.st, l.credito};
    return std::nullopt;
}

VisibilidadeCSOSN ajustarControlesCSOSN(const QString& situacao)
{
    // The values are placed by position, gerarST first and credito second, so the order of the
    // struct's fields matters.
    return {situacao == kTributado || situacao == kIsento, situacao == kTributado};
}

QString descricaoCSOSN(int codigo)
{
    for (const LinhaCSOSN& l : kTabela)
        if (l.codigo == codigo) return QString::fromUtf8(l.descricao);
    return {};
}

QString avisoNCM(const QString& digitos, const QString& nomeItem)
{
    return avisoDigitos(digitos, 8, QStringLiteral("NCM do produto"), nomeItem,
                        QStringLiteral("O NCM (Nomenclatura Comum do Mercosul) é um código que deve ter 8 dígitos."),
                        QStringLiteral("Caso não queira cadastrar um NCM agora, deixe o campo em branco!"));
}

QString avisoCEST(const QString& digitos, const QString& nomeItem)
{
    return avisoDigitos(digitos, 7, QStringLiteral("CEST do produto"), nomeItem,
                        QStringLiteral("O CEST é composto por 7 (sete) dígitos. Os dois primeiros dígitos correspondem ao "
                                       "segmento da mercadoria. Do terceiro ao quinto refere-se ao item de um segmento de "
                                       "mercadoria ou bem. Por fim, os dois últimos dígitos correspondem às especificações."),
                        QStringLiteral("Caso não queira cadastrar um codigo CEST agora, deixe o campo em branco!"));
}

QString descricaoCSTIBSCBS(const QString& codigo)
{
    // Trimmed in the same way as in cstIBSCBSValido, so a code with spaces around it is judged
    // alike by both.
    return tabelaIBSCBS().value(codigo.trimmed(), QStringLiteral("* CST IBS/CBS Não Definido *"));
}

bool cstIBSCBSValido(const QString& codigo) { return tabelaIBSCBS().contains(codigo.trimmed()); }

FalhaClassTrib validarCClassTrib(const QString& cst, const QString& cclasstrib)
{
    const QString c = cclasstrib.trimmed();
    if (c.isEmpty()) return FalhaClassTrib::Nenhuma;
    // Only the CST's length counts here; whether it exists is for cstIBSCBSValido to tell. Unlike
    // the classification code, cst is not trimmed.
    if (cst.size() != 3) return FalhaClassTrib::SemCST;
    // The prefix is tested before the length, which decides the message. With CST "200", "200001"
    // passes, "2000" fails as Tamanho, and both "410001" and the short "20" fail as OutroCST.
    if (c.left(3) != cst) return FalhaClassTrib::OutroCST;
    if (c.size() != 6) return FalhaClassTrib::Tamanho;
    return FalhaClassTrib::Nenhuma;
}

QString mensagemCClassTrib(FalhaClassTrib f, const QString& cst)
{
    // Only OutroCST uses cst in its text. Nenhuma leaves the switch and gives the empty message.
    switch (f) {
    case FalhaClassTrib::SemCST: return QStringLiteral("Preencha o CST do IBS/CBS");
    case FalhaClassTrib::OutroCST:
        return "O Código de Classificação Tributária deve começar com *" + cst + "* por ter classificado como: \"" +
               descricaoCSTIBSCBS(cst) + "\"";
    case FalhaClassTrib::Tamanho:
        return QStringLiteral("Código de Classificação Tributária inválido! É necesário ter 6 dígitos.");
    case FalhaClassTrib::Nenhuma: break;
    }
    return {};
}

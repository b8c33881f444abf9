/*
 * Builds the queries, starting values, choice lists and checks with which fiscal operations and
 * their CFOP rules are edited, and writes two ready-made sets of them. A rule passes through
 * validarRegraCFOP, which reduces its fields in place and then checks them, so what is stored must
 * be the struct after the call. The ready-made sets are constant tables that gravarConjunto
 * writes, the operation first and then its rules, under ids fixed in the code. Those ids are what
 * makes a repeated run update the same rows.
 */
#include "fiscal/cadastros/funcaoOperacoesFiscais.h"

#include "core/access/funcaoPermissoes.h"
#include "core/data/funcaoCarimbo.h"
#include "core/data/conexao/uBanco.h"
#include "core/text/funcaoSoNumeros.h"

#include <QSqlError>
#include <QSqlQuery>

ConsultaSQL consultaOperacoesFiscais(const FiltroOperacoesFiscais& f)
{
    FiltroSQL w;
    w.igual(QStringLiteral("status"), 1);
    // The two document filters are independent: any value but 1 adds no condition, so 0 means "do
    // not filter" and not "only those without it".
    if (f.nfe == 1) w.igual(QStringLiteral("nfe"), 1);
    if (f.nfce == 1) w.igual(QStringLiteral("nfce"), 1);
    // 0 is a real sale type, so only negative numbers such as kComercioTipoQualquer leave the
    // condition out.
    if (f.comerciotipo >= 0) w.igual(QStringLiteral("comerciotipo"), f.comerciotipo);
    w.contem({QStringLiteral("nome")}, f.texto.trimmed());
    return w.montar(QStringLiteral("SELECT o.*, TRIM(CASE \"tipo\" WHEN 0 THEN 'Entrada' WHEN 1 THEN 'Saída' ELSE "
                                   "'Desconhecido' END) AS \"tiponome\" FROM \"fiscaloperacoes\" o"),
                    QStringLiteral(" ORDER BY \"nome\""));
}

ConsultaSQL consultaRegrasCFOP(const QString& operacaoId)
{
    FiltroSQL w;
    w.igual(QStringLiteral("status"), 1).igual(QStringLiteral("operacaoid"), operacaoId);
    // Anything but 1 in interno, NULL included, is shown as outside the state. The descending
    // order puts the rules inside the state (1) before those outside (0).
    return w.montar(QStringLiteral("SELECT r.*, TRIM(CASE \"interno\" WHEN 1 THEN 'Dentro do Estado' ELSE 'Fora do "
                                   "Estado' END) AS \"internotexto\" FROM \"fiscalregrascfops\" r"),
                    QStringLiteral(" ORDER BY \"interno\" DESC, \"cfop\""));
}

QVariantMap valoresNovaOperacao()
{
    return {{QStringLiteral("nome"), QString()}, {QStringLiteral("tipo"), kOperacaoSaida},
            {QStringLiteral("comerciotipo"), 0},  {QStringLiteral("nfe"), 1},
            {QStringLiteral("nfce"), 0},          {QStringLiteral("status"), 1}};
}

// cfop and csosn are not preset, and validarRegraCFOP refuses a rule without them, so the user has
// to choose both. The preset origem and cst already have the lengths it asks for.
QVariantMap valoresNovaRegra(const QString& operacaoId)
{
    return {{QStringLiteral("operacaoid"), operacaoId}, {QStringLiteral("origem"), QStringLiteral("0")},
            {QStringLiteral("cst"), QStringLiteral("00")},   {QStringLiteral("interno"), kRegraDentroDoEstado},
            {QStringLiteral("status"), 1}};
}

// The names in square brackets are placeholders and leave here as they stand; renaming one breaks
// the match with whatever fills it in.
QString textoPadraoSimplesNacional()
{
    return QStringLiteral("DOCUMENTO EMITIDO POR ME OU EPP OPTANTE PELO SIMPLES NACIONAL. PERMITE O APROVEITAMENTO DO "
                          "CRÉDITO DE ICMS E NO VALOR DE [vCredICMSSN] CORRESPONDENTE À ALÍQUOTA DE [pCredSN]%. NOS "
                          "TERMOS DO ART. 23 DA LC 123/2006.");
}

QString textoPadraoTributos()
{
    return QStringLiteral("Tributos Aproximado: [tributofederaltotal] Federal / [tributoestadualtotal] Estadual / "
                          "[tributomunicipaltotal] Municipal / [tributototal] Totais. Fonte: IBPT");
}

// Built at the first call and kept for the run, so the reference stays valid. validarRegraCFOP
// takes the code out of a caption by keeping its digits: "102 - tributada..." becomes "102". A
// caption with a digit after its code would therefore yield more than three digits and be refused.
const OpcoesFiscais& opcoesCSOSN()
{
    static const OpcoesFiscais l{
        {"", ""},
        {"101", "101 - tributada pelo simples nacional com permissão de crédito"},
        {"102", "102 - tributada pelo simples nacional sem permissão de crédito"},
        {"103", "103 - isenção do icms no simples nacional para faixa de receita bruta"},
        {"201", "201 - tributada pelo simples nacional com permissão de crédito e com cobrança do icms por substituição tributária"},
        {"202", "202 - tributada pelo simples nacional sem permissão de crédito e com cobrança do icms por substituição tributária"},
        {"203", "203 - isenção do icms no simples nacional para faixa de receita bruta e com cobrança do icms por substituição tributária"},
        {"300", "300 - imune"},
        {"400", "400 - não tributada pelo simples nacional"},
        {"500", "500 - icms cobrado anteriormente por substituição tributária (substituído) ou por antecipação"},
        {"900", "900 - outros"},
    };
    return l;
}

// Unlike the CSOSN, the CST is only trimmed by validarRegraCFOP and must then have two characters,
// so the rule has to receive the first element of the pair ("00") and not the caption.
const OpcoesFiscais& opcoesCSTICMS()
{
    static const OpcoesFiscais l{
        {"", ""},
        {"00", "00 – Tributada integralmente"},
        {"10", "10 – Tributada e com cobrança do ICMS por substituição tributária"},
        {"20", "20 – Com redução de base de cálculo"},
        {"30", "30 – Isenta ou não tributada e com cobrança do ICMS por substituição tributária"},
        {"40", "40 – Isenta"},
        {"41", "41 – Não tributada"},
        {"50", "50 – Suspensão"},
        {"51", "51 – Diferimento"},
        {"60", "60 – ICMS cobrado anteriormente por substituição tributária"},
        {"70", "70 – Com redução de base de cálculo e cobrança do ICMS por substituição tributária"},
        {"90", "90 – Outras"},
    };
    return l;
}

// These captions hold many other digits, which is why validarRegraCFOP takes the first character
// instead of collecting digits. Each caption must go on starting with its one-digit code.
const OpcoesFiscais& opcoesOrigem()
{
    static const OpcoesFiscais l{
        {"", ""},
        {"0", "0. nacional, exceto as indicadas nos códigos 3, 4, 5 e 8"},
        {"1", "1. estrangeira. importação direta, exceto a indicada no código 6"},
        {"2", "2. estrangeira. adquirida no mercado interno, exceto a indicada no código 7"},
        {"3", "3. nacional, mercadoria ou bem com conteúdo de importação superior a 40% (quarenta por cento) e inferior ou igual a 70% (setenta por cento)"},
        {"4", "4. nacional, cuja produção tenha sido feita em conformidade com os processos produtivos básicos de que tratam o decreto-lei no 288/67, e as leis nos 8.248/91, 8.387/91, 10.176/01 e 11.484/07"},
        {"5", "5. nacional, mercadoria ou bem com conteúdo de importação inferior ou igual a 40% (quarenta por cento)"},
        {"6", "6. estrangeira. importação direta, sem similar nacional, constante em lista de resolução camex e gás natural"},
        {"7", "7. estrangeira. adquirida no mercado interno, sem similar nacional, constante em lista de resolução camex e gás natural"},
        {"8", "8. nacional, mercadoria ou bem com conteúdo de importação superior a 70% (setenta por cento)"},
    };
    return l;
}

// The fields are reduced before the first check, so the caller's struct is changed even when the
// rule is refused. The checks stop at the first failure. A CFOP typed as "5.102" becomes "5102"
// and passes the length check.
QString validarRegraCFOP(RegraCFOP& r, int tipoOperacao)
{
    r.cfop = soNumeros(r.cfop);
    r.csosn = soNumeros(r.csosn);
    r.csosnnovo = soNumeros(r.csosnnovo);
    r.origem = r.origem.left(1);
    r.cst = r.cst.trimmed();
    r.cstnovo = r.cstnovo.trimmed();
    if (r.cfop.size() != 4) return QStringLiteral("O código CFOP não é valido. O Código CFOP deve ter 4 dígitos");
    if (r.csosn.size() != 3) return QStringLiteral("O código csosn não é valido. O Código csosn deve ter 3 dígitos");
    // An empty replacement is accepted, as it means that the item keeps its own CSOSN; only a
    // filled one must have three digits.
    if (!r.csosnnovo.isEmpty() && r.csosnnovo.size() != 3)
        return QStringLiteral("O código CSOSN Substituir não é valido. O Código csosn deve ter 3 dígitos");
    // Reading the first character relies on the length check above, which has already refused an
    // empty CFOP.
    const QChar primeiro = r.cfop.at(0);
    if (tipoOperacao == kOperacaoSaida && r.interno == kRegraForaDoEstado && primeiro != QLatin1Char('6'))
        return QStringLiteral("Para operação de venda fora do estado o CFOP deve começar com número 6.");
    if (tipoOperacao == kOperacaoEntrada && r.interno == kRegraDentroDoEstado && primeiro != QLatin1Char('1'))
        return QStringLiteral("Para operação de venda dentro do estado o CFOP deve começar com número 1.");
    // The first digit of a CFOP tells direction and side of the border. For an incoming operation
    // with interno 0, "2102" passes and "1102" is refused.
    if (tipoOperacao == kOperacaoEntrada && r.interno == kRegraForaDoEstado && primeiro != QLatin1Char('2'))
        return QStringLiteral("Para operação de venda fora do estado o CFOP deve começar com número 2.");
    // After the cut to one character the size can only be 0 or 1, so this refuses just an empty
    // origin.
    if (r.origem.size() != 1)
        return QStringLiteral("O código origem \"%1\" não é valido. O Código origem deve ter 1 dígitos").arg(r.origem);
    if (r.cst.size() != 2) return QStringLiteral("O código cst não é valido. O Código cst deve ter 2 dígitos");
    return {};
}

namespace {
// One rule row of a ready-made set, in plain literals. A null csosnnovo or cstnovo means that the
// column is not written at all, which differs from writing an empty text.
struct RegraPadrao
{
    const char* id;
    const char* cfop;
    const char* csosn;
    const char* csosnnovo;
    const char* cst;
    const char* cstnovo;
    int interno;
};

// One operation with its rules. The name is held as UTF-8 because it may carry accents, while ids
// and codes are plain ASCII.
struct ConjuntoPadrao
{
    const char* id;
    const char* nome;
    int nfce;
    QList<RegraPadrao> regras;
};

// The rules come in pairs, one inside the state (5xxx, interno 1) and one outside (6xxx, interno
// 0), for CSOSN 102, 500 and 103. Keep a rule's id when its values change: under a new id the next
// run would add a second row beside the old one.
const ConjuntoPadrao& conjuntoVenda()
{
    static const ConjuntoPadrao c{kOperacaoVendaId, "Venda de Mercadoria Adquirida ou Recebida de Terceiros", 1,
                                  {{"d1c26616c4c89a5e0ef04274e63c7849", "5102", "102", nullptr, "00", nullptr, 1},
                                   {"3980d35e58823c444327597a1d33df25", "6102", "102", nullptr, "00", nullptr, 0},
                                   {"4f8f845c849142feb4ee41cd3bdfc1e4", "5405", "500", nullptr, "60", nullptr, 1},
                                   {"ff52b7fea9fb4ec883f80f841ba421df", "6405", "500", nullptr, "60", nullptr, 0},
                                   {"e1c26616c4c89a5e0ef04274e63c7103", "5102", "103", nullptr, "00", nullptr, 1},
                                   {"4980d35e58823c444327597a1d33d103", "6102", "103", nullptr, "00", nullptr, 0}}};
    return c;
}

// Pairs as in the sale set, but each rule also carries replacements: an item with CSOSN 102 and
// CST 00 matches a rule whose csosnnovo is 900 and cstnovo 90. The operation is not offered for an
// NFC-e (nfce 0).
const ConjuntoPadrao& conjuntoDevolucao()
{
    static const ConjuntoPadrao c{kOperacaoDevolucaoId, "Devolução de Mercadoria para Fornecedor", 0,
                                  {{"4c44f53cfe1a4e29a342473208932b9e", "5202", "102", "900", "00", "90", 1},
                                   {"667bff9f8ec549229100a073186b419b", "6202", "102", "900", "00", "90", 0},
                                   {"c13ab7851b554100a0643d350630cd15", "5411", "500", "900", "60", "90", 1},
                                   {"f6ee04f5f24b4bc9a3b3e447271a9c53", "6411", "500", "900", "60", "90", 0},
                                   {"5dcc3825eaa8424ca8d826c49e1d843a", "5202", "103", "900", "00", "90", 1},
                                   {"66cc3825eaa8424ca8d826c49e1d8103", "6202", "103", "900", "00", "90", 0}}};
    return c;
}

// Writes one set. The right is checked before the transaction starts, so a refusal touches no row.
// Both sets are stored as outgoing operations, the return to a supplier included, since the goods
// leave the company.
bool gravarConjunto(const ConjuntoPadrao& c, QString* erro)
{
    // The refusal was told by the check; erro stays empty.
    if (!verificarPermissao(Permissao::CadastrarOperacoesFiscais, true)) return false;
    return Transacao{.tentativas = 1}.executar(formBanco().Banco(), [&](QSqlDatabase& db, QString* e) {
        const QString opId = QString::fromLatin1(c.id);
        // The operation goes first because the rules refer to its id in operacaoid. The first row
        // that fails ends the work with its message in e.
        if (!gravarLinha(db, QStringLiteral("fiscaloperacoes"), opId,
                         {{"nome", QString::fromUtf8(c.nome)}, {"tipo", kOperacaoSaida}, {"nfe", 1}, {"nfce", c.nfce},
                          {"comerciotipo", 0}, {"status", 1}},
                         e))
            return false;
        // Status 1 and origin 0 are written for every rule, so a rule that was made inactive comes
        // back into use.
        for (const RegraPadrao& r : c.regras) {
            QVariantMap campos{{"operacaoid", opId},         {"cfop", QString::fromLatin1(r.cfop)},
                               {"csosn", QString::fromLatin1(r.csosn)}, {"cst", QString::fromLatin1(r.cst)},
                               {"interno", r.interno},       {"origem", QStringLiteral("0")},
                               {"status", 1}};
            // Leaving the key out keeps whatever an existing row holds in that column; inserting
            // an empty text would overwrite a replacement set by the user.
            if (r.csosnnovo) campos.insert("csosnnovo", QString::fromLatin1(r.csosnnovo));
            if (r.cstnovo) campos.insert("cstnovo", QString::fromLatin1(r.cstnovo));
            if (!gravarLinha(db, QStringLiteral("fiscalregrascfops"), QString::fromLatin1(r.id), campos, e)) return false;
        }
        return true;
    }, erro);
}
}

bool cadastrarOperacoesPadrao(QString* erro) { return gravarConjunto(conjuntoVenda(), erro); }
bool cadastrarOperacaoDevolucaoFornecedor(QString* erro) { return gravarConjunto(conjuntoDevolucao(), erro); }

// Looks for the sale operation only, by its fixed id. A query that fails answers false as well, so
// false does not prove that the row is absent.
bool operacaoPadraoExiste(const QSqlDatabase& db)
{
    QSqlQuery q(db);
    q.prepare(QStringLiteral("SELECT 1 FROM \"fiscaloperacoes\" WHERE \"id\" = ? AND \"status\" <> -1"));
    q.addBindValue(QString::fromLatin1(kOperacaoVendaId));
    return q.exec() && q.next();
}

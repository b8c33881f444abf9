/*
 * Builds a small shop's database in the legacy layout, with fixed rows whose totals the migration
 * tests check, and provides the login that owns it. The schema and the rows are plain data, kept
 * in two lists: one gives CREATE TABLE texts, the other gives columns and values, and they meet
 * only by table and column name. The build makes an empty file, opens a connection of its own,
 * creates the tables and then inserts the rows, stopping at the first failure. A caller that wants
 * a login other than the administrator's must have it made before building the database with it.
 */
#include "sync/migracao/bancoLegado.h"
#include "core/data/conexao/arquivoBanco.h"

#include <QDateTime>
#include <QSqlError>
#include <QSqlQuery>
#include <QThread>
#include <QUuid>

namespace {

// Column types for the CREATE TABLE texts. The leading blank belongs to them: "EMP_NOME" + V gives
// "EMP_NOME VARCHAR(100)", and without it name and type would run together.
const QString V = QStringLiteral(" VARCHAR(100)");
// Two decimals, used for prices and amounts; quantity columns spell out NUMERIC(15,3) where they
// are declared.
const QString N = QStringLiteral(" NUMERIC(15,2)");
const QString I = QStringLiteral(" INTEGER");
// Keeps the time of day, while D keeps the date alone. The rows follow the split: T columns are
// filled through dia() and D columns with a QDate.
const QString T = QStringLiteral(" TIMESTAMP");
const QString D = QStringLiteral(" DATE");

// Gives the eight address columns under the table's own prefix, so endereco("FOR_") runs from
// FOR_LOGADOURO VARCHAR(100) to FOR_CIDADE VARCHAR(100). The join puts commas only between
// columns, so the caller supplies the ", " before it. ALUNOS lists its address by hand, because it
// has a two-letter ALU_UF and no country.
QString endereco(const QString& px)
{
    QStringList c;
    for (const char* n : {"LOGADOURO", "NUMERO", "COMPLEMENTO", "BAIRRO", "CEP", "PAIS", "ESTADO", "CIDADE"})
        c << px + QLatin1String(n) + V;
    return c.join(", ");
}

// One table to create. colunas is the finished text that goes between the parentheses of CREATE
// TABLE, not a list of names.
struct Tabela
{
    QString nome;
    QString colunas;
};

// The layout declares no keys, references or NOT NULL columns. That lets linhas() hold rows that
// point at documents which do not exist, and it leaves the order of the tables free. A column
// named in linhas() must exist here and be wide enough for its value, or the insert fails and the
// build stops. Prefixes are not unique: COMPRAS and COMANDAS both use COM_, and ORCAMENTOS_ITENS
// has an ORC_FUNC_CREATE among its ORCI_ columns. MIGRADOPARA, which a test updates in MATRICULAS
// after migrating, is in none of these tables.
QList<Tabela> tabelas()
{
    return {
        {"EMPRESA", "EMP_CODIGO" + I + ", EMP_NOME" + V + ", EMP_APELIDO" + V + ", EMP_DOC_FIN" + V + ", EMP_DOC_ID" +
                        V + ", EMP_TELEFONE VARCHAR(15), EMP_EMAIL" + V + ", EMP_SLOGAN" + V + ", " + endereco("EMP_")},
        {"FORNECEDORES", "FOR_CODIGO" + I + ", FOR_NOME" + V + ", FOR_APELIDO" + V + ", FOR_DOC_FIN" + V +
                             ", FOR_DOC_ID" + V + ", FOR_TELEFONE" + V + ", FOR_CELULAR" + V + ", FOR_FAX" + V +
                             ", FOR_EMAIL" + V + ", FOR_OBS" + V + ", " + endereco("FOR_")},
        {"FUNCIONARIOS", "FUN_CODIGO" + I + ", FUN_NOME" + V + ", FUN_DOC_FIN" + V + ", FUN_DOC_ID" + V +
                             ", FUN_TELEFONE" + V + ", FUN_CELULAR" + V + ", FUN_FAX" + V + ", FUN_EMAIL" + V +
                             ", FUN_OBS" + V + ", " + endereco("FUN_")},
        {"CLIENTES", "CLI_CODIGO" + I + ", CLI_NOME" + V + ", CLI_APELIDO" + V + ", CLI_DOC_FIN" + V + ", CLI_DOC_ID" +
                         V + ", CLI_TELEFONE" + V + ", CLI_CELULAR" + V + ", CLI_FAX" + V + ", CLI_EMAIL" + V +
                         ", CLI_OBS" + V + ", CLI_SEXO" + V + ", CLI_CIVIL" + V + ", CLI_NASCIMENTO" + D +
                         ", CLI_CASA" + V + ", CLI_PROFISSAO" + V + ", CLI_EMPRESA" + V + ", CLI_SALARIO" + N +
                         ", CLI_LIMITE" + N + ", CLI_PAI" + V + ", CLI_MAE" + V + ", CLI_CONJUGUE" + V +
                         ", CLI_NACIONALIDADE" + V + ", CLI_NATURALIDADE" + V + ", CLI_GRUPO" + I + ", " +
                         endereco("CLI_")},
        {"CLIENTES_GRUPO", "CLI_GRUPO_ID" + I + ", CLI_GRUPO_NOME" + V},
        {"LOCAIS_PRODUCAO", "LOC_CODIGO" + I + ", LOC_NOME" + V},
        {"CATEGORIAS", "CAT_CODIGO" + I + ", CAT_NOME" + V + ", CAT_STATUS" + I + ", CAT_OBS" + V +
                           ", CAT_MEIO_MINIMO" + I + ", CAT_MEIO_MAXIMO" + I + ", CAT_MEIO_DESCRICAO" + V +
                           ", CAT_COMPLEMENTO" + I + ", CAT_COMBO" + I + ", CAT_INSUMO" + I + ", CAT_SERVICO" + I +
                           ", CAT_PRODUTO" + I},
        {"PRODUTOS", "PRO_CODIGO" + I + ", PRO_BARRAS" + V + ", PRO_NOME" + V + ", PRO_FABRICANTE" + V +
                         ", PRO_UNIDADE VARCHAR(10), PRO_MIN_ESTOQUE" + N + ", PRO_CON_ESTOQUE" + I + ", PRO_COMISSAO" +
                         N + ", PRO_GRADE" + I + ", PRO_STATUS" + I + ", PRO_OBS" + V + ", PRO_LOCAL" + I +
                         ", PRO_CATEGORIA" + I},
        {"PRODUTOS_PRECOS", "PRP_CODIGO" + I + ", PRP_PRODUTO" + I + ", PRP_P_COMPRA" + N + ", PRP_P_VAREJO" + N +
                                ", PRP_DESCRICAO" + V + ", PRP_STATUS" + I},
        {"PRODUTOS_INSUMOS", "PRI_CODIGO" + I + ", PRI_PRECO" + I + ", PRI_INSUMO" + I +
                                 ", PRI_QUANTIDADE NUMERIC(15,3)" + ", PRI_PORCENTAGEM NUMERIC(15,3)"},
        {"CATEGORIAS_COMPLEMENTOS", "COC_CODIGO" + I + ", COC_CATEGORIA" + I + ", COC_COMPLEMENTO" + I},
        {"ORCAMENTOS", "ORC_CODIGO" + I + ", ORC_CLIENTE" + I + ", ORC_VENDEDOR" + I + ", ORC_DATA" + T +
                           ", ORC_SUBTOTAL" + N + ", ORC_DESCONTO" + N + ", ORC_ACRESCIMO" + N + ", ORC_TOTAL" + N +
                           ", ORC_OBS" + V},
        {"ORCAMENTOS_ITENS", "ORCI_CODIGO" + I + ", ORCI_ORCAMENTO" + I + ", ORCI_PRECO" + I + ", ORC_FUNC_CREATE" + I +
                                 ", ORCI_DESCRICAO" + V + ", ORCI_QUANTIDADE NUMERIC(15,3), ORCI_P_VAREJO" + N +
                                 ", ORCI_P_TOTAL" + N + ", ORCI_TIMECREATE" + T},
        {"PEDIDOS", "PED_CODIGO" + I + ", PED_NUMERO" + V + ", PED_SENHA" + V + ", PED_CLIENTE" + I +
                        ", PED_FUNCIONARIO" + I + ", PED_ORIGEM VARCHAR(32), PED_ABERTURA" + T + ", PED_FECHAMENTO" +
                        T + ", PED_SUBTOTAL" + N + ", PED_DESCONTO" + N + ", PED_ACRESCIMO" + N + ", PED_SERVICO" + N +
                        ", PED_ENTREGA" + N + ", PED_TOTAL" + N + ", PED_STATUS" + I + ", PED_PESSOAS" + I},
        {"PEDIDOS_ITENS", "IPED_CODIGO" + I + ", IPED_PEDIDO" + I + ", IPED_PRECO" + I + ", IPED_FUNCIONARIO" + I +
                              ", IPED_DESCRICAO" + V + ", IPED_QUANTIDADE NUMERIC(15,3), IPED_P_COMPRA" + N +
                              ", IPED_COMPRA_TOTAL" + N + ", IPED_P_VAREJO" + N + ", IPED_VENDA_TOTAL" + N +
                              ", IPED_IMPRESSO" + I + ", IPED_COMISSAO" + N +
                              ", IPED_AGRUPAMENTO VARCHAR(32), IPED_STATUS" + " VARCHAR(25)"},
        {"CAIXA", "CAIXA_CODIGO" + I + ", CAIXA_CONTA" + V + ", CAIXA_DOCUMENTO" + V + ", CAIXA_DATA" + T +
                      ", CAIXA_ENTRADA" + N + ", CAIXA_RJUROS" + N + ", CAIXA_VCUSTO" + N + ", CAIXA_PJUROS" + N +
                      ", CAIXA_VCOMISSAO" + N + ", CAIXA_OBS" + V + ", CAIXA_FPAGAMENTO VARCHAR(25), CAIXA_CLIENTE" +
                      I + ", CAIXA_FORNECEDOR" + I + ", CAIXA_FUNCIONARIO" + I + ", CAIXA_VENDEDOR" + I +
                      ", CAIXA_IDCONTROLE" + I},
        {"CAIXA_CONTROLE", "CAI_CODIGO" + I + ", CAI_DATAABERTURA" + T + ", CAI_SALDOFINAL" + N + ", CAI_OBS" + V +
                               ", CAI_FUNCIONARIOABRIU" + I + ", CAI_FUNCIONARIOFECHOU" + I},
        {"RECEBER", "REC_CODIGO" + I + ", REC_CONTA" + V + ", REC_PARCELA VARCHAR(15), REC_DOCUMENTO" + V +
                        ", REC_DT_EMISSAO" + T + ", REC_DT_VENCIMENTO" + D + ", REC_VR_TOTAL" + N + ", REC_COMISSAO" +
                        N + ", REC_OBS" + V + ", REC_CLIENTE" + I + ", REC_FUNCIONARIO" + I + ", REC_VENDEDOR" + I +
                        ", REC_VR_RECEBIDO" + N + ", REC_DT_RECEBIMENTO" + T},
        {"PAGAR", "PAG_CODIGO" + I + ", PAG_CONTA" + V + ", PAG_PARCELA VARCHAR(15), PAG_DOCUMENTO" + V +
                      ", PAG_DT_EMISSAO" + T + ", PAG_DT_VENCIMENTO" + D + ", PAG_VR_TOTAL" + N + ", PAG_OBS" + V +
                      ", PAG_FORNECEDOR" + I + ", PAG_FUNCIONARIO" + I + ", PAG_VR_PAGO" + N + ", PAG_DT_PAGAMENTO" +
                      T},
        {"FIADOS", "FIA_CODIGO" + I + ", FIA_DATA" + T + ", FIA_CLIENTE" + I + ", FIA_FUNCIONARIO" + I +
                       ", FIA_QUANTIDADE NUMERIC(15,3), FIA_PRODUTO" + V + ", FIA_VR_TOTAL" + N + ", FIA_VR_CREDITO" +
                       N},
        {"ESTOQUE", "EST_CODIGO" + I + ", EST_PRECO" + I + ", EST_FUNCIONARIO" + I + ", EST_TIPO VARCHAR(20)" +
                        ", EST_QTD_MOVIMENTADA NUMERIC(15,3), EST_DATAHORA" + T + ", EST_P_COMPRA" + N + ", EST_OBS" +
                        V},
        {"COMPRAS", "COM_CODIGO" + I + ", COM_DOCUMENTO" + V + ", COM_FORNECEDOR" + I + ", COM_FUNCIONARIO_CREATE" + I +
                        ", COM_TIME_CREATE" + T + ", COM_TIME_UPDATE" + T + ", COM_SUBTOTAL" + N + ", COM_DESCONTO" +
                        N + ", COM_ACRESCIMO" + N + ", COM_TOTAL" + N + ", COM_CHAVENFE VARCHAR(60), COM_OBS" + V +
                        ", COM_STATUS" + I},
        {"COMPRAS_ITENS", "ICOM_CODIGO" + I + ", ICOM_COMPRA" + I + ", ICOM_CODPRECO" + I + ", ICOM_DESCRICAO" + V +
                              ", ICOM_QUANTIDADE NUMERIC(15,3), ICOM_CUSTO_UNITARIO" + N + ", ICOM_CUSTO_TOTAL" + N +
                              ", ICOM_TIME_UPDATE" + T},
        {"COMANDAS", "COM_CODIGO" + I + ", COM_BARRAS" + V + ", COM_NOME" + V + ", COM_OBS" + V + ", COM_STATUS" + I},
        {"ORDENS_SERVICO", "OS_CODIGO" + I + ", OS_CLIENTE" + I + ", OS_ABERTURA" + T + ", OS_FECHAMENTO" + T +
                               ", OS_RESUMO" + V + ", OS_CONCLUSAO" + V + ", OS_STATUS" + I},
        {"ORDENS_FUNCIONARIOS",
         "OSF_CODIGO" + I + ", OSF_OS" + I + ", OSF_FUNCIONARIO" + I + ", OSF_CREATE" + T + ", OSF_UPDATE" + T},
        {"ORDENS_ITENS", "OSI_CODIGO" + I + ", OSI_OS" + I + ", OSI_FUNCIONARIO" + I + ", OSI_PRECO" + I +
                             ", OSI_DESCRICAO" + V + ", OSI_QUANTIDADE NUMERIC(15,3), OSI_P_COMPRA" + N +
                             ", OSI_COMPRA_TOTAL" + N + ", OSI_P_VAREJO" + N + ", OSI_VENDA_TOTAL" + N +
                             ", OSI_COMISSAO" + N + ", OSI_DATAHORA" + T},
        {"ALUNOS", "ALU_CODIGO" + I + ", ALU_NOME" + V + ", ALU_SEXO" + V + ", ALU_CPF" + V + ", ALU_IDENTIDADE" + V +
                       ", ALU_NASCIMENTO" + D + ", ALU_TELEFONE" + V + ", ALU_EMAIL" + V + ", ALU_NOMEPAI" + V +
                       ", ALU_NOMEMAE" + V + ", ALU_OBS" + V + ", ALU_LOGADOURO" + V + ", ALU_NUMERO" + V +
                       ", ALU_COMPLEMENTO" + V + ", ALU_BAIRRO" + V + ", ALU_CEP" + V +
                       ", ALU_UF VARCHAR(2), ALU_CIDADE" + V},
        {"CURSOS", "CUR_CODIGO" + I + ", CUR_NOME" + V + ", CUR_DESCRICAO" + V},
        {"MATRICULAS",
         "MAT_CODIGO" + I + ", MAT_ALUNO" + I + ", MAT_CURSO" + I + ", MAT_DATA_INICIAL" + D + ", MAT_DATA_FINAL" + D},
        {"MENSALIDADES", "MEN_CODIGO" + I + ", MEN_MATRICULA" + I + ", MEN_PARCELA VARCHAR(15), MEN_VENCIMENTO" + T +
                             ", MEN_VALOR" + N + ", MEN_VPAGO" + N + ", MEN_DT_PAGAMENTO" + T},
        {"FINANCEIRO", "FIN_CODIGO" + I + ", FIN_NOME" + V + ", FIN_FATURA" + V + ", FIN_DATA" + T + ", FIN_CREDITO" +
                           N + ", FIN_DEBITO" + N + ", FIN_DESCRICAO" + V},
    };
}

// A moment in 2026, at ten o'clock unless another hour is given: dia(2, 1, 8) is 1 February,
// 08:00. The dates are fixed rather than taken from the clock, so a test can name the day it
// expects, such as the fee paid on dia(2, 8).
QDateTime dia(int mes, int d, int h = 10) { return QDateTime(QDate(2026, mes, d), QTime(h, 0)); }

// Rows for one table. Values are bound by position, so each list in valores must have the length
// and order of colunas; the number of placeholders is taken from colunas alone.
struct Linhas
{
    QString tabela;
    QStringList colunas;
    QList<QVariantList> valores;
};

// The tests depend on these numbers, so a changed value or an added row means new expected totals
// and counts there. A legacy column that is not listed is left NULL. The documents agree with
// their lines: quote 1 is 2 x 35.90 = 71.80, sale 1 is 10 x 0.75 = 7.50, sale 2 is 7.50 + 35.90 +
// 0 = 43.40, and purchase 1 is 10 x 20 = 200. Codes start at 1 in each table, so the same code
// turns up in many of them.
QList<Linhas> linhas()
{
    // An empty QVariant is bound as SQL NULL, which is not the same as the zeros used elsewhere in
    // the rows: customer 3 has no credit limit at all, customer 1 has one of 500.
    const QVariant nulo;
    // Some rows are odd on purpose and must stay so. Category 1 has blanks around its name and an
    // accent inside it, service order 9 has an employee and an item but no order, and stock
    // movement 6 says "entrada" in lower case where the others use capitals. In the cash book, row
    // 1 is 98 + 2 of interest = 100 in, row 2 is 30 out, and row 3 is 5 in and 5 out, which comes
    // to 0.
    return {
        {"EMPRESA",
         {"EMP_CODIGO", "EMP_NOME", "EMP_APELIDO", "EMP_DOC_FIN", "EMP_TELEFONE", "EMP_LOGADOURO", "EMP_CIDADE",
          "EMP_ESTADO"},
         {{1, "Mercadinho Boa Vista", "Boa Vista", "11222333000181", "4733330000", "Rua das Flores", "Blumenau",
           "SC"}}},
        {"FORNECEDORES",
         {"FOR_CODIGO", "FOR_NOME", "FOR_APELIDO", "FOR_CIDADE"},
         {{1, "Distribuidora Sul", "Sul", "Joinville"}}},
        {"FUNCIONARIOS", {"FUN_CODIGO", "FUN_NOME"}, {{1, "Ana Caixa"}, {2, "Bruno Vendedor"}}},
        {"CLIENTES",
         {"CLI_CODIGO", "CLI_NOME", "CLI_NASCIMENTO", "CLI_SALARIO", "CLI_LIMITE", "CLI_GRUPO", "CLI_ESTADO",
          "CLI_CIDADE"},
         {{1, "Carlos Souza", nulo, nulo, 500, 1, "SC", "Blumenau"},
          {2, "Dora Lima", QDate(1990, 5, 4), 2500, 300, 2, "SC", "Gaspar"},
          {3, "Eva Rocha", nulo, nulo, nulo, nulo, "SC", "Indaial"}}},
        {"CLIENTES_GRUPO", {"CLI_GRUPO_ID", "CLI_GRUPO_NOME"}, {{1, "VIP"}, {2, "Bairro"}}},
        {"LOCAIS_PRODUCAO", {"LOC_CODIGO", "LOC_NOME"}, {{1, "Cozinha"}}},
        {"CATEGORIAS",
         {"CAT_CODIGO", "CAT_NOME", "CAT_STATUS", "CAT_COMPLEMENTO", "CAT_PRODUTO", "CAT_MEIO_MINIMO",
          "CAT_MEIO_MAXIMO"},
         {{1, QString::fromUtf8("  pães "), 1, 1, 1, 0, 0},
          {2, "Adicionais", 1, 1, 0, 0, 0},
          {3, "Diversos", 1, 0, 0, 0, 0}}},
        {"PRODUTOS",
         {"PRO_CODIGO", "PRO_NOME", "PRO_UNIDADE", "PRO_CON_ESTOQUE", "PRO_GRADE", "PRO_STATUS", "PRO_LOCAL",
          "PRO_CATEGORIA"},
         {{1, QString::fromUtf8("Pão francês"), "UN", 1, 0, 1, 1, 1},
          {2, "Queijo", "KG", 1, 0, 1, nulo, 2},
          {3, "Farinha", "KG", 1, 0, 1, nulo, 3}}},
        {"PRODUTOS_PRECOS",
         {"PRP_CODIGO", "PRP_PRODUTO", "PRP_P_COMPRA", "PRP_P_VAREJO", "PRP_DESCRICAO", "PRP_STATUS"},
         {{1, 1, 0.30, 0.75, QString::fromUtf8("Pão francês UN"), 1},
          {2, 2, 20, 35.90, "Queijo KG", 1},
          {3, 3, 3, 5, "Farinha KG", 1}}},
        {"PRODUTOS_INSUMOS",
         {"PRI_CODIGO", "PRI_PRECO", "PRI_INSUMO", "PRI_QUANTIDADE", "PRI_PORCENTAGEM"},
         {{1, 1, 3, 0.05, 0}}},
        {"CATEGORIAS_COMPLEMENTOS", {"COC_CODIGO", "COC_CATEGORIA", "COC_COMPLEMENTO"}, {{1, 1, 2}}},
        {"ORCAMENTOS",
         {"ORC_CODIGO", "ORC_CLIENTE", "ORC_VENDEDOR", "ORC_DATA", "ORC_SUBTOTAL", "ORC_DESCONTO", "ORC_ACRESCIMO",
          "ORC_TOTAL"},
         {{1, 1, 2, dia(1, 5), 71.80, 0, 0, 71.80}}},
        // The second line belongs to a quote the legacy database no longer has.
        {"ORCAMENTOS_ITENS",
         {"ORCI_CODIGO", "ORCI_ORCAMENTO", "ORCI_PRECO", "ORC_FUNC_CREATE", "ORCI_DESCRICAO", "ORCI_QUANTIDADE",
          "ORCI_P_VAREJO", "ORCI_P_TOTAL", "ORCI_TIMECREATE"},
         {{1, 1, 2, 1, "Queijo KG", 2, 35.90, 71.80, dia(1, 5)}, {2, 99, 1, 1, "Perdida", 1, 0.75, 0.75, dia(1, 5)}}},
        {"PEDIDOS",
         {"PED_CODIGO", "PED_NUMERO", "PED_CLIENTE", "PED_FUNCIONARIO", "PED_ORIGEM", "PED_ABERTURA", "PED_FECHAMENTO",
          "PED_SUBTOTAL", "PED_DESCONTO", "PED_ACRESCIMO", "PED_SERVICO", "PED_ENTREGA", "PED_TOTAL", "PED_STATUS",
          "PED_PESSOAS"},
         {{1, "101", 2, 2, "BALCAO", dia(2, 1), dia(2, 1, 11), 7.50, 0, 0, 0, 0, 7.50, 1, 1},
          {2, "102", nulo, 2, "BALCAO", dia(2, 2), dia(2, 2, 11), 43.40, 0, 0, 0, 0, 43.40, 1, 2}}},
        // The last line names a price that does not exist.
        {"PEDIDOS_ITENS",
         {"IPED_CODIGO", "IPED_PEDIDO", "IPED_PRECO", "IPED_FUNCIONARIO", "IPED_DESCRICAO", "IPED_QUANTIDADE",
          "IPED_P_COMPRA", "IPED_COMPRA_TOTAL", "IPED_P_VAREJO", "IPED_VENDA_TOTAL", "IPED_IMPRESSO", "IPED_STATUS"},
         {{1, 1, 1, 2, QString::fromUtf8("Pão francês UN"), 10, 0.30, 3, 0.75, 7.50, 1, "ENTREGUE"},
          {2, 2, 1, 2, QString::fromUtf8("Pão francês UN"), 10, 0.30, 3, 0.75, 7.50, 1, "ENTREGUE"},
          {3, 2, 2, 2, "Queijo KG", 1, 20, 20, 35.90, 35.90, 1, "ENTREGUE"},
          {4, 2, 77, 2, "Sacola", 1, 0, 0, 0, 0, 1, "ENTREGUE"}}},
        {"CAIXA",
         {"CAIXA_CODIGO", "CAIXA_CONTA", "CAIXA_DATA", "CAIXA_ENTRADA", "CAIXA_RJUROS", "CAIXA_VCUSTO", "CAIXA_PJUROS",
          "CAIXA_FPAGAMENTO", "CAIXA_CLIENTE", "CAIXA_FORNECEDOR", "CAIXA_FUNCIONARIO", "CAIXA_IDCONTROLE"},
         {{1, "VENDAS", dia(2, 1), 98, 2, 0, 0, "DINHEIRO", 1, 1, 1, 1},
          {2, "COMPRAS", dia(2, 1), 0, 0, 30, 0, "DINHEIRO", nulo, 1, 1, 1},
          {3, "AJUSTE", dia(2, 1), 5, 0, 5, 0, "DINHEIRO", nulo, nulo, 1, 1}}},
        {"CAIXA_CONTROLE",
         {"CAI_CODIGO", "CAI_DATAABERTURA", "CAI_SALDOFINAL", "CAI_FUNCIONARIOABRIU", "CAI_FUNCIONARIOFECHOU"},
         {{1, dia(2, 1, 8), 70, 1, 1}}},
        {"RECEBER",
         {"REC_CODIGO", "REC_CONTA", "REC_PARCELA", "REC_DT_EMISSAO", "REC_DT_VENCIMENTO", "REC_VR_TOTAL", "REC_OBS",
          "REC_CLIENTE", "REC_FUNCIONARIO", "REC_VR_RECEBIDO", "REC_DT_RECEBIMENTO"},
         {{1, "VENDAS", "1/1", dia(1, 10), QDate(2026, 2, 10), 100, "Compra", 1, 2, 40, dia(2, 12)},
          {2, "VENDAS", "1/1", dia(1, 11), QDate(2026, 2, 11), 50, "Compra", 3, 2, 0, nulo}}},
        {"PAGAR",
         {"PAG_CODIGO", "PAG_CONTA", "PAG_PARCELA", "PAG_DT_EMISSAO", "PAG_DT_VENCIMENTO", "PAG_VR_TOTAL", "PAG_OBS",
          "PAG_FORNECEDOR", "PAG_FUNCIONARIO", "PAG_VR_PAGO", "PAG_DT_PAGAMENTO"},
         {{1, "MERCADORIAS", "1/2", dia(1, 3), QDate(2026, 2, 3), 200, "NF 555", 1, 1, 200, dia(2, 3)},
          {2, "MERCADORIAS", "2/2", dia(1, 3), QDate(2026, 3, 3), 80, "NF 555", 1, 1, 0, nulo}}},
        // A purchase on the tab, a payment and a purchase paid on the spot.
        {"FIADOS",
         {"FIA_CODIGO", "FIA_DATA", "FIA_CLIENTE", "FIA_FUNCIONARIO", "FIA_QUANTIDADE", "FIA_PRODUTO", "FIA_VR_TOTAL",
          "FIA_VR_CREDITO"},
         {{1, dia(1, 20), 2, 1, 2, QString::fromUtf8("Pão"), 1.50, 0},
          {2, dia(1, 22), 2, 1, 1, "PAGAMENTO", 0, 1},
          {3, dia(1, 23), 2, 1, 1, "Queijo", 5, 5}}},
        {"ESTOQUE",
         {"EST_CODIGO", "EST_PRECO", "EST_FUNCIONARIO", "EST_TIPO", "EST_QTD_MOVIMENTADA", "EST_DATAHORA",
          "EST_P_COMPRA"},
         {{1, 1, 1, "ENTRADA", 100, dia(1, 2), 0.30},
          {2, 1, 1, "SAIDA", 20, dia(1, 3), 0.30},
          {3, 1, 1, QString::fromUtf8("CORREÇÃO"), -5, dia(1, 4), 0.30},
          {4, 2, 1, "ENTRADA", 10, dia(1, 2), 20},
          {5, 2, 1, QString::fromUtf8("CORREÇÃO"), 3, dia(1, 4), 20},
          {6, 3, 1, "entrada", 50, dia(1, 2), 3}}},
        {"COMPRAS",
         {"COM_CODIGO", "COM_DOCUMENTO", "COM_FORNECEDOR", "COM_FUNCIONARIO_CREATE", "COM_TIME_CREATE",
          "COM_TIME_UPDATE", "COM_SUBTOTAL", "COM_DESCONTO", "COM_ACRESCIMO", "COM_TOTAL", "COM_STATUS"},
         {{1, "NF 555", 1, 1, dia(1, 3), dia(1, 3), 200, 0, 0, 200, 0}}},
        {"COMPRAS_ITENS",
         {"ICOM_CODIGO", "ICOM_COMPRA", "ICOM_CODPRECO", "ICOM_DESCRICAO", "ICOM_QUANTIDADE", "ICOM_CUSTO_UNITARIO",
          "ICOM_CUSTO_TOTAL", "ICOM_TIME_UPDATE"},
         {{1, 1, 2, "Queijo KG", 10, 20, 200, dia(1, 3)}}},
        {"COMANDAS",
         {"COM_CODIGO", "COM_BARRAS", "COM_NOME", "COM_STATUS"},
         {{1, "0001", "Mesa 1", 0}, {2, "0002", "Mesa 2", 1}}},
        {"ORDENS_SERVICO",
         {"OS_CODIGO", "OS_CLIENTE", "OS_ABERTURA", "OS_FECHAMENTO", "OS_RESUMO", "OS_CONCLUSAO", "OS_STATUS"},
         {{1, 3, dia(1, 15), dia(1, 16), "Troca do forno", nulo, 1}}},
        {"ORDENS_FUNCIONARIOS",
         {"OSF_CODIGO", "OSF_OS", "OSF_FUNCIONARIO", "OSF_CREATE", "OSF_UPDATE"},
         {{1, 1, 2, dia(1, 15), dia(1, 16)}, {2, 9, 2, dia(1, 15), dia(1, 16)}}},
        {"ORDENS_ITENS",
         {"OSI_CODIGO", "OSI_OS", "OSI_FUNCIONARIO", "OSI_PRECO", "OSI_DESCRICAO", "OSI_QUANTIDADE", "OSI_P_COMPRA",
          "OSI_COMPRA_TOTAL", "OSI_P_VAREJO", "OSI_VENDA_TOTAL", "OSI_DATAHORA"},
         {{1, 1, 2, 3, "Farinha KG", 2, 3, 6, 5, 10, dia(1, 15)}, {2, 9, 2, 3, "Perdida", 1, 3, 3, 5, 5, dia(1, 15)}}},
        {"ALUNOS",
         {"ALU_CODIGO", "ALU_NOME", "ALU_CPF", "ALU_NASCIMENTO", "ALU_UF", "ALU_CIDADE"},
         {{1, QString::fromUtf8("Fábio Aluno"), "123.456.789-09", QDate(2010, 3, 1), "SC", "Blumenau"}}},
        {"CURSOS", {"CUR_CODIGO", "CUR_NOME", "CUR_DESCRICAO"}, {{1, QString::fromUtf8("Inglês"), "Curso anual"}}},
        {"MATRICULAS",
         {"MAT_CODIGO", "MAT_ALUNO", "MAT_CURSO", "MAT_DATA_INICIAL", "MAT_DATA_FINAL"},
         {{1, 1, 1, QDate(2026, 2, 1), QDate(2026, 12, 1)}}},
        // The third fee names an enrolment that does not exist.
        {"MENSALIDADES",
         {"MEN_CODIGO", "MEN_MATRICULA", "MEN_PARCELA", "MEN_VENCIMENTO", "MEN_VALOR", "MEN_VPAGO", "MEN_DT_PAGAMENTO"},
         {{1, 1, "1", dia(2, 10), 150, 150, dia(2, 8)},
          {2, 1, "2", dia(3, 10), 150, 0, nulo},
          {3, 7, "1", dia(2, 10), 99, 0, nulo}}},
        {"FINANCEIRO",
         {"FIN_CODIGO", "FIN_NOME", "FIN_FATURA", "FIN_DATA", "FIN_CREDITO", "FIN_DEBITO", "FIN_DESCRICAO"},
         {{1, "DESPESAS", "A1", dia(2, 5), 0, 30, "Material"}, {2, "MATRICULAS", "A2", dia(2, 6), 150, 0, "Taxa"}}},
    };
}

// Runs one statement with its values bound in order to the question marks; an empty list suits
// statements without any. No transaction is opened, so under Qt's autocommit each statement stands
// alone: a new table is there for the inserts that follow, and rows written before a failure stay.
// erro may be null and is written only on failure, with the SQL in front of the server's message.
// Success does not clear it, so callers must go by the return value.
bool executar(QSqlDatabase& db, const QString& sql, const QVariantList& valores, QString* erro)
{
    QSqlQuery q(db);
    q.prepare(sql);
    for (const QVariant& v : valores) q.addBindValue(v);
    if (q.exec()) return true;
    if (erro) *erro = sql + ": " + q.lastError().text();
    return false;
}

} // namespace

// Works in three steps that depend on each other: the empty file, then the tables, then the rows.
// ok acts as a latch: once it is false, the loops run through without sending anything, and the
// text in erro is that of the first failure. A failed build leaves the file behind with whatever
// had been written by then.
bool criarBancoLegado(const ParametrosBanco& p, const OpcoesBancoLegado& o, QString* erro)
{
    if (!criarBancoFirebirdVazio(p, erro)) return false;
    // Set once the file exists and before the connection below is opened on it.
    definirEscritaForcada(p, false);
    // Connection names are shared by the whole process, and adding one that is already in use
    // replaces the earlier connection. The random part, 32 hex digits, keeps two builds apart.
    const QString nome = "legado" + QUuid::createUuid().toString(QUuid::Id128);
    bool ok = true;
    {
        // The handle lives in a block of its own, because removeDatabase expects no QSqlDatabase
        // to refer to the connection any more; Qt warns when one is still alive.
        QSqlDatabase db = QSqlDatabase::addDatabase(kDriverFirebird, nome);
        db.setHostName(p.host);
        db.setPort(p.porta);
        db.setDatabaseName(p.arquivo);
        db.setUserName(p.usuario);
        db.setPassword(p.senha);
        // The rows carry accented text, such as "pães" and "CORREÇÃO", so the connection talks
        // UTF-8.
        db.setConnectOptions(QStringLiteral("ISC_DPB_LC_CTYPE=UTF8"));
        // A refused connection does not return from here. It turns ok false, which skips both
        // loops and still reaches the close and the removal of the connection.
        ok = db.open();
        if (!ok && erro) *erro = db.lastError().text();
        for (const Tabela& t : tabelas()) {
            // Names are compared exactly, capitals included. An entry in semTabelas that matches
            // no table has no effect, and the full layout is built.
            if (!ok || o.semTabelas.contains(t.nome)) continue;
            // An empty value list: the whole definition is in the text.
            ok = executar(db, "CREATE TABLE " + t.nome + " (" + t.colunas + ")", {}, erro);
        }
        for (const Linhas& l : linhas()) {
            // The same filter as for the tables, since an insert into a table that was left out
            // would fail and end the build.
            if (!ok || o.semTabelas.contains(l.tabela)) continue;
            // One question mark per column. CLIENTES_GRUPO, with two columns, gives INSERT INTO
            // CLIENTES_GRUPO (CLI_GRUPO_ID, CLI_GRUPO_NOME) VALUES (?, ?).
            const QString sql = "INSERT INTO " + l.tabela + " (" + l.colunas.join(", ") + ") VALUES (" +
                                QStringList(l.colunas.size(), QStringLiteral("?")).join(", ") + ")";
            // The same text is prepared again for each row. After a failure the remaining rows of
            // the table are passed over, not tried.
            for (const QVariantList& v : l.valores)
                if (ok) ok = executar(db, sql, v, erro);
        }
        db.close();
    }
    // Must come after the block above, when db is gone.
    QSqlDatabase::removeDatabase(nome);
    return ok;
}

// Users are managed through an open database, so an empty one is created first from admin's
// parameters, and admin.arquivo has to be a path meant for that. The two statements take no bound
// values: usuario and senha are put into the SQL as they are, so usuario must be a plain SQL
// identifier and senha must hold no single quote. A login that already exists gets the password
// given here.
bool garantirUsuarioLegado(const ParametrosBanco& admin, const QString& usuario, const QString& senha, QString* erro)
{
    if (!criarBancoFirebirdVazio(admin, erro)) return false;
    const QString nome = "legadoAdmin" + QUuid::createUuid().toString(QUuid::Id128);
    // Starts false, unlike in criarBancoLegado: here the loop runs until something succeeds, there
    // until something fails.
    bool ok = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(kDriverFirebird, nome);
        db.setHostName(admin.host);
        db.setPort(admin.porta);
        db.setDatabaseName(admin.arquivo);
        db.setUserName(admin.usuario);
        db.setPassword(admin.senha);
        // Only the statements are repeated; a connection that cannot be opened is reported at
        // once.
        if (!db.open()) {
            if (erro) *erro = db.lastError().text();
        } else {
            // Another test may be writing the same login: a conflict is tried again.
            for (int tentativa = 0; tentativa < 20 && !ok; ++tentativa) {
                // The grant is sent only after the user statement succeeded, since it names that
                // user. Both can be repeated without harm, so a new attempt starts again from the
                // first whichever of them failed. When a later attempt succeeds, erro still holds
                // the message of the earlier one although the result is true.
                ok = executar(db, "CREATE OR ALTER USER " + usuario + " PASSWORD '" + senha + "'", {}, erro) &&
                     executar(db, "GRANT CREATE DATABASE TO USER " + usuario, {}, erro);
                // Gives the other writer time to commit. Twenty failed attempts add up to about
                // two seconds of waiting before the function gives up with the last error.
                if (!ok) QThread::msleep(100);
            }
            db.close();
        }
    }
    QSqlDatabase::removeDatabase(nome);
    return ok;
}

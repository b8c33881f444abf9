/*
 * Holds the description of the database that the schema passes work from: the tables with their
 * columns and type texts, the order for creating those columns, and the indexes. montarTabelas
 * writes the tables down through tabela(), tabelasSchema() builds them once and hands out the same
 * constant list, and indicesDeNome() derives hash maps from it for the lookups by table name. A
 * column entered in the list is therefore known to the create statement, the column checks and the
 * size and type lookups alike. While the program's static objects are initialised, the size and
 * type lookups are also handed to core as its source of column data.
 */
#include "schema/tabelas/tabelasSchema.h"
#include "schema/tabelas/tiposColunasSchema.h"

#include "core/data/funcaoTamanhoColunas.h"

#include <QHash>
#include <QRegularExpression>
#include <QSet>

namespace {

// Builds one table from its columns and, where the create statement lists them differently, from
// the column names in that other order. The names are turned into positions in colunas, so each
// type text is written once and the two orders cannot disagree about a type. For caixas,
// caixageralid is the last column, at position 8, but comes sixth in the create order, which gives
// 0, 1, 2, 3, 4, 8, 5, 6, 7.
TabelaSchema tabela(const char* nome, std::initializer_list<ColunaSchema> colunas,
                    std::initializer_list<const char*> ordemCriacao = {})
{
    // The fields have to be filled in this sequence: ordemCriacao holds positions in colunas, so
    // the columns must be in place before the order can be worked out.
    TabelaSchema t;
    // fromLatin1 turns each byte into one character, so a table name has to stay within Latin-1.
    // Its spelling matters down to the case: the table and column passes look it up exactly as
    // written among the catalogue's names, and the create statement puts it in quotes, which makes
    // Firebird keep lower case instead of folding it to upper case.
    t.nome = QString::fromLatin1(nome);
    // The elements behind an initializer list do not outlive the caller's expression, so they are
    // copied into a list that the table owns. From here on the order of colunas must stay as it
    // is: moving or removing an entry later would leave the positions in ordemCriacao pointing at
    // other columns.
    t.colunas = QList<ColunaSchema>(colunas);
    // A missing second list means that both orders are the same, as for agendamentos; an empty
    // list counts as missing, so an empty create order cannot be asked for. A table that does give
    // a list has to name every column in it. A column entered only in the first list stays out of
    // ordemCriacao, and with it out of what colunasNaOrdemDeCriacao returns, and would be left for
    // the column completion to add.
    if (ordemCriacao.size() == 0) {
        // Writes the plain order out in full, so that readers of ordemCriacao need no special case
        // for a table without a list. permissoes has five columns and gets 0, 1, 2, 3, 4.
        for (int i = 0; i < t.colunas.size(); ++i) t.ordemCriacao << i;
    } else {
        // A name missing from the columns is left out; the list's own test catches it.
        for (const char* c : ordemCriacao)
            for (int i = 0; i < t.colunas.size(); ++i)
                if (t.colunas[i].nome == QLatin1String(c)) t.ordemCriacao << i;
    }
    // When a list was given, the nested loops above have appended every position whose name
    // matches, going through the names in create order. They do not stop at the first match, so a
    // column name that stands twice in either list would put an extra entry into ordemCriacao and
    // repeat the column in the create order. Names therefore have to be unique in both lists.
    return t;
}

// Each table lists its columns in the order of the column checks, with the type text of the
// add statement; where the create statement lists them in another order, that order follows.
// The create statement holds exactly these columns with these types, so a table made by the
// table pass never needs the column completion.
QList<TabelaSchema> montarTabelas()
{
    // Both passes walk this list from top to bottom, so tables are created and completed in this
    // order. A new column of a table with a second list has to be entered in both lists. Changing
    // a type text reaches only databases that still lack the column, because no pass alters a
    // column that exists. Many types have NOT NULL glued to the closing bracket, as in
    // varchar(32)NOT NULL; the create statement puts the blank in, and the size lookup reads the
    // number either way.
    return {
        // an appointment of a professional
        tabela("agendamentos",
               {
                   {"id", "varchar(32)NOT NULL PRIMARY KEY"},
                   {"empresaid", "varchar(32)"},
                   {"responsavelid", "varchar(32)"},
                   {"usuarioid", "varchar(32)"},
                   {"datainicial", "timestamp"},
                   {"datafinal", "timestamp"},
                   {"descricao", "varchar(250)"},
                   {"status", "integer"},
                   {"animalid", "varchar(32)"},
                   {"servicoid", "varchar(32)"},
                   {"equipamentoid", "varchar(32)"},
                   {"localid", "varchar(32)"},
                   {"contratoid", "varchar(32)"},
                   {"imovelid", "varchar(32)"},
                   {"dataupdate", "timestamp"},
                   {"sincronizado", "integer DEFAULT 0"},
               }),
        // an animal, a generic lot or a group of animals of the farm register
        tabela("animais",
               {
                   {"id", "varchar(32)NOT NULL PRIMARY KEY"},
                   {"empresaid", "varchar(32)"},
                   {"especie", "varchar(32)"},
                   {"raca", "varchar(32)"},
                   {"sexo", "integer DEFAULT 1"},
                   {"codigo", "varchar(32)"},
                   {"nome", "varchar(100)"},
                   {"tipolote", "integer DEFAULT 0"},
                   {"nascimento", "date"},
                   {"aquisicao", "date"},
                   {"maeid", "varchar(32)"},
                   {"paiid", "varchar(32)"},
                   {"status", "integer DEFAULT 1"},
                   {"loteid", "varchar(32)"},
                   {"proprietarioid", "varchar(32)"},
                   {"prenhez", "integer"},
                   {"provavelparto", "date"},
                   {"ultimoacasalamento", "date"},
                   {"ultimoparto", "date"},
                   {"descricao", "varchar(2500)"},
                   {"dataupdate", "timestamp"},
                   {"sincronizado", "integer DEFAULT 0"},
               }),
        // a cash register, card or bank account
        tabela("caixas",
               {
                   {"id", "varchar(32)NOT NULL PRIMARY KEY"},
                   {"empresaid", "varchar(32)"},
                   {"tipo", "varchar(100) DEFAULT '1'"},
                   {"nome", "varchar(100)"},
                   {"descricao", "varchar(254)"},
                   {"status", "integer DEFAULT 0"},
                   {"dataupdate", "timestamp"},
                   {"sincronizado", "integer DEFAULT 0"},
                   {"caixageralid", "varchar(32)"},
               },
               {"id", "empresaid", "tipo", "nome", "descricao", "caixageralid", "status", "dataupdate",
                "sincronizado"}),
        // a category of some kind (products, complements, people, payment forms ...)
        tabela("categorias",
               {
                   {"id", "varchar(32)NOT NULL PRIMARY KEY"},
                   {"empresaid", "varchar(32)"},
                   {"tipo", "varchar(25)"},
                   {"nome", "varchar(100)"},
                   {"status", "integer DEFAULT 1"},
                   {"obs", "varchar(1500)"},
                   {"meiominimo", "integer DEFAULT 0"},
                   {"meiomaximo", "integer DEFAULT 0"},
                   {"meionome", "varchar(25)"},
                   {"descricao", "varchar(2500)"},
                   {"dataupdate", "timestamp"},
                   {"sincronizado", "integer DEFAULT 0"},
                   {"ordem", "integer DEFAULT 0"},
                   {"online", "integer DEFAULT 1"},
                   {"minimo", "integer DEFAULT 0"},
                   {"maximo", "integer DEFAULT 0"},
                   {"diversos", "integer DEFAULT 0"},
               },
               {"id", "empresaid", "tipo", "nome", "status", "obs", "meiominimo", "meiomaximo", "meionome",
                "descricao", "ordem", "online", "minimo", "maximo", "diversos", "dataupdate", "sincronizado"}),
        // a support ticket
        tabela("chamados",
               {
                   {"id", "varchar(32)NOT NULL PRIMARY KEY"},
                   {"abertura", "timestamp"},
                   {"solicitanteid", "varchar(32)"},
                   {"departamentoid", "varchar(32)"},
                   {"responsavelid", "varchar(32)"},
                   {"status", "integer DEFAULT 0"},
                   {"fechamento", "timestamp"},
                   {"dataupdate", "timestamp"},
                   {"sincronizado", "integer DEFAULT 0"},
                   {"empresaid", "varchar(32)"},
               },
               {"id", "empresaid", "abertura", "fechamento", "solicitanteid", "departamentoid", "responsavelid",
                "status", "sincronizado", "dataupdate"}),
        // a history line of a support ticket
        tabela("chamadoshistoricos",
               {
                   {"id", "varchar(32)NOT NULL PRIMARY KEY"},
                   {"responsavelid", "varchar(32)"},
                   {"solicitanteid", "varchar(32)"},
                   {"departamentoid", "varchar(32)"},
                   {"chamadoid", "varchar(32)"},
                   {"funcionarioid", "varchar(32)"},
                   {"empresaid", "varchar(32)"},
                   {"data", "timestamp"},
                   {"dataupdate", "timestamp"},
                   {"sincronizado", "integer DEFAULT 0"},
                   {"descricao", "varchar(2500)"},
                   {"status", "integer DEFAULT 1"},
               },
               {"id", "chamadoid", "empresaid", "data", "descricao", "responsavelid", "departamentoid",
                "solicitanteid", "funcionarioid", "status", "sincronizado", "dataupdate"}),
        // an order-tab card
        tabela("comandas",
               {
                   {"id", "varchar(32)NOT NULL PRIMARY KEY"},
                   {"empresaid", "varchar(32)"},
                   {"numero", "integer"},
                   {"barras", "varchar(254)"},
                   {"nome", "varchar(100)"},
                   {"status", "integer"},
                   {"obs", "varchar(254)"},
                   {"dataupdate", "timestamp"},
                   {"sincronizado", "integer DEFAULT 0"},
               }),
        // a sale, purchase, quote, request, stock issue or production document
        tabela("comercios",
               {
                   {"id", "varchar(32)NOT NULL PRIMARY KEY"},
                   {"empresaid", "varchar(32)"},
                   {"identificacao", "varchar(100)"},
                   {"numero", "varchar(100)"},
                   {"senha", "varchar(100)"},
                   {"pessoaid", "varchar(32)"},
                   {"tipo", "integer"},
                   {"subtipo", "integer"},
                   {"comanda", "integer"},
                   {"origem", "varchar(32)"},
                   {"abertura", "timestamp"},
                   {"fechamento", "timestamp"},
                   {"subtotal", "decimal(15,2)"},
                   {"desconto", "decimal(15,2)"},
                   {"acrescimo", "decimal(15,2)"},
                   {"servico", "decimal(15,2)"},
                   {"frete", "decimal(15,2)"},
                   {"total", "decimal(15,2)"},
                   {"status", "integer DEFAULT 0"},
                   {"entregastatus", "integer DEFAULT 0"},
                   {"entregatipo", "integer DEFAULT 0"},
                   {"totalpessoas", "integer DEFAULT 1"},
                   {"chavenfe", "varchar(60)"},
                   {"obs", "varchar(2500)"},
                   {"contratoid", "varchar(32)"},
                   {"projetoid", "varchar(32)"},
                   {"dataupdate", "timestamp"},
                   {"sincronizado", "integer DEFAULT 0"},
                   {"entregadorid", "varchar(32)"},
                   {"funcionarioid", "varchar(32)"},
                   {"entregacontatos", "varchar(250)"},
                   {"imovelid", "varchar(32)"},
                   {"operacaoid", "varchar(32)"},
                   {"numeronfe", "integer DEFAULT 0"},
                   {"codigonfe", "integer DEFAULT 0"},
               },
               {"id", "empresaid", "identificacao", "numero", "senha", "pessoaid", "tipo", "subtipo", "comanda",
                "origem", "abertura", "fechamento", "subtotal", "desconto", "acrescimo", "servico", "frete",
                "total", "entregastatus", "entregacontatos", "entregatipo", "totalpessoas", "obs", "contratoid",
                "projetoid", "entregadorid", "funcionarioid", "chavenfe", "numeronfe", "codigonfe", "imovelid",
                "operacaoid", "status", "dataupdate", "sincronizado"}),
        // a line of such a document
        tabela("comerciositens",
               {
                   {"id", "varchar(50)NOT NULL PRIMARY KEY"},
                   {"empresaid", "varchar(32)"},
                   {"comercioid", "varchar(32)"},
                   {"tipo", "integer"},
                   {"descricao", "varchar(1500)"},
                   {"precoid", "varchar(32)"},
                   {"quantidade", "decimal(15,3)"},
                   {"compraunitario", "decimal(15,2)"},
                   {"compratotal", "decimal(15,2)"},
                   {"vendaunitario", "decimal(15,2)"},
                   {"vendatotal", "decimal(15,2)"},
                   {"status", "integer"},
                   {"impresso", "integer"},
                   {"funcionarioid", "varchar(32)"},
                   {"comissao", "decimal(15,2)"},
                   {"agrupamento", "varchar(32)"},
                   {"animalid", "varchar(32)"},
                   {"dataupdate", "timestamp"},
                   {"sincronizado", "integer DEFAULT 0"},
                   {"equipamentoid", "varchar(32)"},
                   {"entrega", "varchar(25)"},
                   {"datainclusao", "timestamp"},
                   {"imovelid", "varchar(32)"},
                   {"localid", "varchar(32)"},
                   {"origem", "varchar(32)"},
                   // the product line an ingredient-consumption line was written for
                   {"linhaorigemid", "varchar(50)"},
                   // the bill split's mark ("PAGANDO", "PAGO"), apart from the production state
                   {"divisao", "varchar(10)"},
               },
               {"id", "empresaid", "comercioid", "tipo", "descricao", "precoid", "quantidade", "compraunitario",
                "compratotal", "vendaunitario", "vendatotal", "status", "entrega", "impresso", "funcionarioid",
                "comissao", "agrupamento", "animalid", "dataupdate", "equipamentoid", "imovelid", "localid",
                "origem", "datainclusao", "sincronizado", "linhaorigemid", "divisao"}),
        // a complement offered with a product price
        tabela("complementos",
               {
                   {"id", "varchar(32)NOT NULL PRIMARY KEY"},
                   {"categoriaid", "varchar(32)"},
                   {"precoid", "varchar(32)"},
                   {"dataupdate", "timestamp"},
                   {"sincronizado", "integer DEFAULT 0"},
                   {"status", "integer"},
                   {"produtoprecoid", "varchar(32)"},
                   {"preconovo", "decimal(15,2) DEFAULT 0"},
                   {"nomenovo", "varchar(100)"},
                   {"quantidade", "decimal(15,3) DEFAULT 1"},
               },
               {"id", "categoriaid", "produtoprecoid", "precoid", "preconovo", "nomenovo", "quantidade", "status",
                "dataupdate", "sincronizado"}),
        // a setting of a company
        tabela("configuracoes",
               {
                   {"id", "varchar(32)NOT NULL PRIMARY KEY"},
                   {"chave", "varchar(100)"},
                   {"valor", "varchar(255)"},
                   {"empresaid", "varchar(32)"},
                   {"dataupdate", "timestamp"},
                   {"sincronizado", "integer DEFAULT 0"},
               },
               {"id", "empresaid", "chave", "valor", "dataupdate", "sincronizado"}),
        // a service contract
        tabela("contratos",
               {
                   {"id", "varchar(32)NOT NULL PRIMARY KEY"},
                   {"empresaid", "varchar(32)"},
                   {"contratanteid", "varchar(32)"},
                   {"contratadoid", "varchar(32)"},
                   {"imovelid", "varchar(32)"},
                   {"localid", "varchar(32)"},
                   {"servicoid", "varchar(32)"},
                   {"equipamentoid", "varchar(32)"},
                   {"numero", "varchar(32)"},
                   {"nome", "varchar(100)"},
                   {"descricao", "varchar(2500)"},
                   {"datainicial", "date"},
                   {"datafinal", "date"},
                   {"valor", "decimal(15,2)"},
                   {"status", "integer"},
                   {"animalid", "varchar(32)"},
                   {"projetoid", "varchar(32)"},
                   {"dataupdate", "timestamp"},
                   {"sincronizado", "integer DEFAULT 0"},
               }),
        // a company of the account
        tabela("empresas",
               {
                   {"id", "varchar(32)NOT NULL PRIMARY KEY"},
                   {"descricao", "varchar(254)"},
                   {"nome", "varchar(100)"},
                   {"apelido", "varchar(100)"},
                   {"docfin", "varchar(19)"},
                   {"docid", "varchar(25)"},
                   {"fone1", "varchar(15)"},
                   {"email", "varchar(100)"},
                   {"slogan", "varchar(254)"},
                   {"status", "integer"},
                   {"dataupdate", "timestamp"},
                   {"sincronizado", "integer DEFAULT 0"},
               }),
        // an address of a person, a company or a delivery
        tabela("enderecos",
               {
                   {"id", "varchar(32)NOT NULL PRIMARY KEY"},
                   {"origemid", "varchar(32)"},
                   {"origemtabela", "varchar(50)"},
                   {"nome", "varchar(25) DEFAULT 'PRINCIPAL'"},
                   {"logradouro", "varchar(100)"},
                   {"numero", "varchar(15)"},
                   {"complemento", "varchar(25)"},
                   {"bairro", "varchar(100)"},
                   {"cep", "varchar(11)"},
                   {"pais", "varchar(50)"},
                   {"uf", "varchar(2)"},
                   {"municipio", "varchar(100)"},
                   {"dataupdate", "timestamp"},
                   {"sincronizado", "integer DEFAULT 0"},
                   {"status", "integer DEFAULT 1"},
                   {"latitude", "decimal(9,6)"},
                   {"longitude", "decimal(9,6)"},
                   {"link", "varchar(250)"},
               }),
        // a stock movement or count
        tabela("estoques",
               {
                   {"id", "varchar(50)NOT NULL PRIMARY KEY"},
                   {"empresaid", "varchar(32)"},
                   {"precoid", "varchar(32)"},
                   {"operacao", "integer"},
                   {"datahora", "timestamp"},
                   {"quantidade", "decimal(15,3)"},
                   {"valor", "decimal(15,2)"},
                   {"descricao", "varchar(2500)"},
                   {"funcionarioid", "varchar(50)"},
                   {"dataupdate", "timestamp"},
                   {"sincronizado", "integer DEFAULT 0"},
                   {"validade", "date"},
                   {"imovelid", "varchar(32)"},
                   {"status", "integer"},
               },
               {"id", "empresaid", "imovelid", "precoid", "operacao", "datahora", "quantidade", "valor",
                "descricao", "funcionarioid", "validade", "status", "dataupdate", "sincronizado"}),
        // an ICMS rate rule
        tabela("fiscalicms",
               {
                   {"id", "varchar(50)NOT NULL PRIMARY KEY"},
                   {"tipo", "integer"},
                   {"uf", "varchar(2)"},
                   {"ncm", "varchar(10)"},
                   {"precoid", "varchar(50)"},
                   {"aliquotainterna", "decimal(15,3) DEFAULT 0"},
                   {"fcp", "decimal(15,2) DEFAULT 0"},
                   {"reducaobase", "decimal(15,3) DEFAULT 0"},
                   {"motivodesoneracao", "varchar(100)"},
                   {"mva", "decimal(15,3) DEFAULT 0"},
                   {"cst", "varchar(10)"},
                   {"cbenef", "varchar(10)"},
                   {"descricao", "varchar(255)"},
                   {"dataupdate", "timestamp"},
                   {"sincronizado", "integer DEFAULT 0"},
                   {"status", "integer DEFAULT 1"},
               },
               {"id", "tipo", "uf", "ncm", "precoid", "aliquotainterna", "fcp", "reducaobase",
                "motivodesoneracao", "mva", "cst", "cbenef", "descricao", "status", "dataupdate", "sincronizado"}),
        // a fiscal operation
        tabela("fiscaloperacoes",
               {
                   {"id", "varchar(32)NOT NULL PRIMARY KEY"},
                   {"nome", "varchar(100)"},
                   {"tipo", "integer"},
                   {"nfe", "integer"},
                   {"nfce", "integer"},
                   {"comerciotipo", "integer"},
                   {"status", "integer"},
                   {"dataupdate", "timestamp"},
                   {"sincronizado", "integer DEFAULT 0"},
                   {"icmsaliquota", "decimal(15,3) DEFAULT 0"},
                   {"icmsstaliquota", "decimal(15,3) DEFAULT 0"},
                   {"pisaliquota", "decimal(15,3) DEFAULT 0"},
                   {"cofinsaliquota", "decimal(15,3) DEFAULT 0"},
                   {"indpag", "varchar(2) DEFAULT '0'"},
                   {"indpres", "varchar(2) DEFAULT '0'"},
                   {"indfinal", "varchar(2) DEFAULT '1'"},
                   {"finnfe", "varchar(2) DEFAULT '1'"},
                   {"icmspcredsn", "decimal(15,3) DEFAULT 0"},
                   {"modfrete", "varchar(2) DEFAULT '9'"},
                   {"icmsmodbc", "varchar(2) DEFAULT '0'"},
                   {"infadfisco", "varchar(2000)"},
                   {"infcpl", "varchar(5000)"},
                   {"tributada", "integer DEFAULT 1"},
                   {"tributofederalnacional", "decimal(15,3) DEFAULT 0"},
                   {"tributofederalimportado", "decimal(15,3) DEFAULT 0"},
                   {"tributoestadual", "decimal(15,3) DEFAULT 0"},
                   {"tributomunicipal", "decimal(15,3) DEFAULT 0"},
                   {"icmsmodbcst", "varchar(2)"},
                   {"icmsaliquotaexterno", "decimal(15,3) DEFAULT 0"},
                   {"iddest", "integer DEFAULT 1"},
               },
               {"id", "nome", "tipo", "nfe", "nfce", "comerciotipo", "icmsaliquota", "icmsstaliquota",
                "icmsaliquotaexterno", "pisaliquota", "cofinsaliquota", "icmspcredsn", "indpag", "icmsmodbc",
                "icmsmodbcst", "indpres", "indfinal", "iddest", "finnfe", "modfrete", "infadfisco", "infcpl",
                "tributada", "tributofederalnacional", "tributofederalimportado", "tributoestadual",
                "tributomunicipal", "status", "dataupdate", "sincronizado"}),
        // a CFOP rule of a fiscal operation
        tabela("fiscalregrascfops",
               {
                   {"id", "varchar(32)NOT NULL PRIMARY KEY"},
                   {"operacaoid", "varchar(32)"},
                   {"cfop", "varchar(15)"},
                   {"origem", "varchar(32)"},
                   {"csosn", "varchar(10)"},
                   {"cst", "varchar(10)"},
                   {"interno", "integer"},
                   {"status", "integer"},
                   {"dataupdate", "timestamp"},
                   {"sincronizado", "integer DEFAULT 0"},
                   {"csosnnovo", "varchar(10)"},
                   {"cstnovo", "varchar(10)"},
               },
               {"id", "operacaoid", "cfop", "origem", "csosn", "cst", "interno", "status", "csosnnovo", "cstnovo",
                "sincronizado", "dataupdate"}),
        // a group of people
        tabela("grupos",
               {
                   {"id", "varchar(32)NOT NULL PRIMARY KEY"},
                   {"empresaid", "varchar(32)"},
                   {"nome", "varchar(100)"},
                   {"descricao", "varchar(2500)"},
                   {"status", "integer"},
                   {"grupopai", "varchar(32)"},
                   {"tipo", "integer DEFAULT 0"},
                   {"dataupdate", "timestamp"},
                   {"sincronizado", "integer DEFAULT 0"},
               }),
        // a history note of any row
        tabela("historicos",
               {
                   {"id", "varchar(32)NOT NULL PRIMARY KEY"},
                   {"datahora", "timestamp DEFAULT CURRENT_TIMESTAMP"},
                   {"origemid", "varchar(32)"},
                   {"obs", "varchar(3000)"},
                   {"dataupdate", "timestamp"},
                   {"sincronizado", "integer DEFAULT 0"},
                   {"status", "integer DEFAULT 1"},
               }),
        // a slot of a weekly schedule
        tabela("horarios",
               {
                   {"id", "varchar(32)NOT NULL PRIMARY KEY"},
                   {"empresaid", "varchar(32)"},
                   {"semanadia", "varchar(32)"},
                   {"hora", "varchar(32)"},
                   {"prestadorid", "varchar(32)"},
                   {"usuarioid", "varchar(32)"},
                   {"obs", "varchar(32)"},
                   {"dataupdate", "timestamp"},
                   {"sincronizado", "integer DEFAULT 0"},
                   {"quadroid", "varchar(32)"},
                   {"status", "integer DEFAULT 1"},
               },
               {"id", "quadroid", "empresaid", "semanadia", "hora", "prestadorid", "usuarioid", "obs",
                "dataupdate", "sincronizado", "status"}),
        // a schedule board
        tabela("horariosquadros",
               {
                   {"id", "varchar(32)NOT NULL PRIMARY KEY"},
                   {"pessoaid", "varchar(32)"},
                   {"funcionarioid", "varchar(32)"},
                   {"equipamentoid", "varchar(32)"},
                   {"imovelid", "varchar(32)"},
                   {"localid", "varchar(32)"},
                   {"servicoid", "varchar(32)"},
                   {"nome", "varchar(100)"},
                   {"descricao", "varchar(2500)"},
                   {"status", "integer"},
                   {"departamentoid", "varchar(32)"},
                   {"projetoid", "varchar(32)"},
                   {"contratoid", "varchar(32)"},
                   {"empresaid", "varchar(32)"},
                   {"datainicial", "date"},
                   {"datafinal", "date"},
                   {"dataupdate", "timestamp"},
                   {"sincronizado", "integer DEFAULT 0"},
               },
               {"id", "empresaid", "pessoaid", "funcionarioid", "equipamentoid", "imovelid", "localid",
                "servicoid", "nome", "descricao", "status", "departamentoid", "projetoid", "contratoid",
                "datainicial", "datafinal", "dataupdate", "sincronizado"}),
        // a property
        tabela("imoveis",
               {
                   {"id", "varchar(100)NOT NULL PRIMARY KEY"},
                   {"empresaid", "varchar(32)"},
                   {"proprietarioid", "varchar(100)"},
                   {"zona", "varchar(25)"},
                   {"nome", "varchar(100)"},
                   {"valor", "decimal(15,2)"},
                   {"status", "integer DEFAULT 1"},
                   {"imovelpaiid", "varchar(32)"},
                   {"dataupdate", "timestamp"},
                   {"sincronizado", "integer DEFAULT 0"},
                   {"descricao", "varchar(2500)"},
               }),
        // an egg incubation
        tabela("incubacoes",
               {
                   {"id", "varchar(32)NOT NULL PRIMARY KEY"},
                   {"nome", "varchar(100)"},
                   {"datainicio", "date"},
                   {"dias", "integer"},
                   {"taxaeclosao", "decimal(15,3)"},
                   {"quantidade", "integer"},
                   {"quantidadeeclosao", "integer"},
                   {"status", "integer"},
                   {"obs", "varchar(2500)"},
                   {"dataupdate", "timestamp"},
                   {"sincronizado", "integer DEFAULT 0"},
                   {"equipamentoid", "varchar(32)"},
                   {"animalid", "varchar(32)"},
                   {"empresaid", "varchar(32)"},
               },
               {"id", "empresaid", "nome", "datainicio", "dias", "quantidade", "taxaeclosao", "quantidadeeclosao",
                "obs", "status", "dataupdate", "sincronizado", "equipamentoid", "animalid"}),
        // an item (product, complement, ingredient, service, asset)
        tabela("itens",
               {
                   {"id", "varchar(32)NOT NULL PRIMARY KEY"},
                   {"empresaid", "varchar(32)"},
                   {"tipo", "integer"},
                   {"barras", "varchar(100)"},
                   {"nome", "varchar(100)"},
                   {"fabricante", "varchar(100)"},
                   {"categoriaid", "varchar(32)"},
                   {"unidade", "varchar(10) DEFAULT 'UNID'"},
                   {"comissao", "decimal(15,2) DEFAULT 0"},
                   {"status", "integer DEFAULT 1"},
                   {"foto", "varchar(254)"},
                   {"obs", "varchar(2500)"},
                   {"minestoque", "decimal(15,3) DEFAULT 0"},
                   {"controlarestoque", "integer DEFAULT 0"},
                   {"controlarentrega", "integer"},
                   {"dataupdate", "timestamp"},
                   {"sincronizado", "integer DEFAULT 0"},
                   {"descricao", "varchar(2500)"},
                   {"imovelid", "varchar(32)"},
                   {"localid", "varchar(32)"},
                   {"online", "integer DEFAULT 1"},
                   {"insumobaixa", "integer DEFAULT 0"},
                   {"compradescricaomd5", "varchar(32)"},
               },
               {"id", "empresaid", "tipo", "barras", "nome", "descricao", "fabricante", "categoriaid", "unidade",
                "comissao", "foto", "obs", "minestoque", "controlarestoque", "controlarentrega", "insumobaixa",
                "imovelid", "localid", "online", "compradescricaomd5", "status", "dataupdate", "sincronizado"}),
        // an ingredient of a price
        tabela("itensinsumos",
               {
                   {"id", "varchar(32)NOT NULL PRIMARY KEY"},
                   {"precoid", "varchar(32)"},
                   {"insumoid", "varchar(32)"},
                   {"quantidade", "decimal(15,3)"},
                   {"porcentagem", "decimal(15,3)"},
                   {"dataupdate", "timestamp"},
                   {"sincronizado", "integer DEFAULT 0"},
                   {"status", "integer DEFAULT 1"},
               }),
        // a priced variant of an item
        tabela("itensprecos",
               {
                   {"id", "varchar(32)NOT NULL PRIMARY KEY"},
                   {"itemid", "varchar(32)"},
                   {"barras", "varchar(100)"},
                   {"compra", "decimal(15,2)"},
                   {"venda", "decimal(15,2)"},
                   {"nome", "varchar(100)"},
                   {"status", "integer DEFAULT 1"},
                   {"dataupdate", "timestamp"},
                   {"sincronizado", "integer DEFAULT 0"},
                   {"ncm", "varchar(10)"},
                   {"cest", "varchar(10)"},
                   {"compraunidade", "varchar(10) DEFAULT 'UNID'"},
                   {"compraconversao", "decimal(15,3) DEFAULT 1"},
                   {"comprabarras", "varchar(100)"},
                   {"icmsorigem", "varchar(10) DEFAULT '0'"},
                   {"icmscsosn", "varchar(10) DEFAULT '102'"},
                   {"icmscst", "varchar(10) DEFAULT '00'"},
                   {"icmsinterno", "decimal(15,3) DEFAULT 0"},
                   {"icmsexterno", "decimal(15,3) DEFAULT 0"},
                   {"icmsreducao", "decimal(15,3) DEFAULT 0"},
                   {"pisp", "decimal(15,3) DEFAULT 0"},
                   {"cofinsp", "decimal(15,3) DEFAULT 0"},
                   {"ipip", "decimal(15,3) DEFAULT 0"},
                   {"piscst", "varchar(10)"},
                   {"cofinscst", "varchar(10)"},
                   {"ipicst", "varchar(10)"},
                   {"cbenef", "varchar(10)"},
                   {"infadfisco", "varchar(255)"},
                   {"infcpl", "varchar(255)"},
                   {"icmspmvast", "decimal(15,3)"},
                   {"ibscbscst", "varchar(10)"},
                   {"cclasstrib", "varchar(10)"},
                   {"ibsp", "decimal(15,3)"},
                   {"cbsp", "decimal(15,3)"},
                   {"ibsreducao", "decimal(15,3)"},
                   {"cbsreducao", "decimal(15,3)"},
                   {"iscst", "varchar(10)"},
                   {"isp", "decimal(15,3)"},
               },
               {"id", "itemid", "barras", "compra", "venda", "nome", "status", "ncm", "cest", "compraunidade",
                "compraconversao", "comprabarras", "icmsorigem", "icmscsosn", "icmscst", "icmsinterno",
                "icmsexterno", "icmsreducao", "icmspmvast", "pisp", "piscst", "cofinsp", "cofinscst", "ipip",
                "ipicst", "cbenef", "infadfisco", "infcpl", "sincronizado", "dataupdate", "ibscbscst",
                "cclasstrib", "ibsp", "cbsp", "ibsreducao", "cbsreducao", "iscst", "isp"}),
        // a financial entry
        tabela("lancamentos",
               {
                   {"id", "varchar(32)NOT NULL PRIMARY KEY"},
                   {"empresaid", "varchar(32)"},
                   {"operacao", "integer"},
                   {"categoria", "varchar(100)"},
                   {"parcela", "varchar(15) DEFAULT '1/1'"},
                   {"documento", "varchar(50) DEFAULT '*'"},
                   {"emissao", "timestamp"},
                   {"vencimento", "date"},
                   {"valor", "decimal(15,2) DEFAULT 0"},
                   {"comissao", "decimal(15,2) DEFAULT 0"},
                   {"descricao", "varchar(2500)"},
                   {"formadepagamento", "varchar(25)"},
                   {"caixaid", "varchar(32)"},
                   {"contratoid", "varchar(32)"},
                   {"comercioid", "varchar(32)"},
                   {"pessoaid", "varchar(32)"},
                   {"funcionarioid", "varchar(32)"},
                   {"status", "integer DEFAULT 1"},
                   {"projetoid", "varchar(32)"},
                   {"caixaorigemid", "varchar(32)"},
                   {"animalid", "varchar(32)"},
                   {"patrimonioid", "varchar(32)"},
                   {"dataupdate", "timestamp"},
                   {"sincronizado", "integer DEFAULT 0"},
                   {"osid", "varchar(32)"},
                   {"itemid", "varchar(32)"},
                   {"origemid", "varchar(32)"},
                   {"quitacaoid", "varchar(32)"},
                   {"detalhepagamento", "varchar(255)"},
                   {"cnpjcredenciadora", "varchar(25)"},
               },
               {"id", "empresaid", "operacao", "categoria", "parcela", "documento", "emissao", "vencimento",
                "valor", "comissao", "descricao", "formadepagamento", "detalhepagamento", "caixaid", "contratoid",
                "comercioid", "pessoaid", "funcionarioid", "projetoid", "caixaorigemid", "animalid",
                "patrimonioid", "osid", "itemid", "origemid", "quitacaoid", "cnpjcredenciadora", "status",
                "sincronizado", "dataupdate"}),
        // an item rental
        tabela("locacoes",
               {
                   {"id", "varchar(32)NOT NULL PRIMARY KEY"},
                   {"itemid", "varchar(32)"},
                   {"pessoaid", "varchar(32)"},
                   {"funcionarioid", "varchar(32)"},
                   {"datalocacao", "timestamp"},
                   {"datadevolucao", "timestamp"},
                   {"dataprevisao", "timestamp"},
                   {"quantidade", "decimal(15,3)"},
                   {"valorlocado", "decimal(15,3)"},
                   {"valorrecebido", "decimal(15,3)"},
                   {"status", "integer"},
                   {"obs", "varchar(2500)"},
                   {"dataupdate", "timestamp"},
                   {"sincronizado", "integer DEFAULT 0"},
                   {"empresaid", "varchar(32)"},
               },
               {"id", "empresaid", "itemid", "pessoaid", "funcionarioid", "datalocacao", "datadevolucao",
                "dataprevisao", "quantidade", "valorlocado", "valorrecebido", "obs", "status", "dataupdate",
                "sincronizado"}),
        // a room or place inside a property
        tabela("locais",
               {
                   {"id", "varchar(32)NOT NULL PRIMARY KEY"},
                   {"empresaid", "varchar(32)"},
                   {"imovelid", "varchar(32)"},
                   {"nome", "varchar(100)"},
                   {"largura", "decimal(15,2)"},
                   {"comprimento", "decimal(15,2)"},
                   {"altura", "decimal(15,2)"},
                   {"entrega", "integer DEFAULT 0"},
                   {"locacao", "integer DEFAULT 0"},
                   {"status", "integer DEFAULT 0"},
                   {"codigo", "varchar(32)"},
                   {"descricao", "varchar(2500)"},
                   {"tarifaid", "varchar(32)"},
                   {"dataupdate", "timestamp"},
                   {"sincronizado", "integer DEFAULT 0"},
                   {"ha", "decimal(15,3)"},
                   {"tipo", "integer DEFAULT 0"},
               },
               {"id", "empresaid", "imovelid", "tipo", "nome", "largura", "comprimento", "altura", "entrega",
                "locacao", "status", "codigo", "descricao", "tarifaid", "ha", "dataupdate", "sincronizado"}),
        // an occupation or reservation of a room
        tabela("ocupacoes",
               {
                   {"id", "varchar(32)NOT NULL PRIMARY KEY"},
                   {"empresaid", "varchar(32)"},
                   {"localid", "varchar(50)"},
                   {"reserva", "timestamp"},
                   {"confirmacao", "timestamp"},
                   {"entradaprevista", "timestamp"},
                   {"saidaprevista", "timestamp"},
                   {"entradaefetiva", "timestamp"},
                   {"saidaefetiva", "timestamp"},
                   {"quantidade", "decimal(15,3) DEFAULT 0"},
                   {"tarifaid", "varchar(32)"},
                   {"status", "integer DEFAULT 0"},
                   {"dataupdate", "timestamp"},
                   {"sincronizado", "integer DEFAULT 0"},
               }),
        // a guest of an occupation
        tabela("ocupacoespessoas",
               {
                   {"id", "varchar(32)NOT NULL PRIMARY KEY"},
                   {"ocupacaoid", "varchar(32)NOT NULL"},
                   {"pessoaid", "varchar(32)NOT NULL"},
                   {"status", "integer DEFAULT 0"},
                   {"dataupdate", "timestamp"},
                   {"sincronizado", "integer DEFAULT 0"},
               }),
        // a lodging tariff
        tabela("ocupacoestarifas",
               {
                   {"id", "varchar(50)NOT NULL PRIMARY KEY"},
                   {"empresaid", "varchar(32)"},
                   {"nome", "varchar(100)"},
                   {"valor", "decimal(15,2) DEFAULT 1"},
                   {"tempo", "integer DEFAULT 0"},
                   {"porpessoa", "integer DEFAULT 1"},
                   {"arredondamento", "integer"},
                   {"status", "integer"},
                   {"descricao", "varchar(2500)"},
                   {"dataupdate", "timestamp"},
                   {"sincronizado", "integer DEFAULT 0"},
                   {"vencimento", "varchar(8)"},
                   // the item price whose fiscal data (NCM, origin, CSOSN/CST) the stay's
                   // lodging line carries onto an invoice
                   {"precoid", "varchar(32)"},
               },
               {"id", "empresaid", "nome", "valor", "tempo", "porpessoa", "arredondamento", "status",
                "vencimento", "descricao", "dataupdate", "sincronizado", "precoid"}),
        // a service order
        tabela("os",
               {
                   {"id", "varchar(32)NOT NULL PRIMARY KEY"},
                   {"empresaid", "varchar(32)"},
                   {"pessoaid", "varchar(32)"},
                   {"abertura", "timestamp"},
                   {"fechamento", "timestamp"},
                   {"descricao", "varchar(2500)"},
                   {"status", "integer"},
                   {"compraid", "varchar(32)"},
                   {"vendaid", "varchar(32)"},
                   {"producaoid", "varchar(32)"},
                   {"consumoid", "varchar(32)"},
                   {"contratoid", "varchar(32)"},
                   {"projetoid", "varchar(32)"},
                   {"dataupdate", "timestamp"},
                   {"sincronizado", "integer DEFAULT 0"},
                   {"chamadoid", "varchar(32)"},
                   {"categoria", "varchar(100)"},
                   {"funcionarioid", "varchar(32)"},
               },
               {"id", "empresaid", "pessoaid", "categoria", "abertura", "fechamento", "descricao", "status",
                "compraid", "vendaid", "producaoid", "consumoid", "contratoid", "projetoid", "funcionarioid",
                "dataupdate", "sincronizado", "chamadoid"}),
        // a permission of an employee
        tabela("permissoes",
               {
                   {"id", "varchar(32)NOT NULL PRIMARY KEY"},
                   {"funcionarioid", "varchar(32)"},
                   {"permissao", "varchar(32)"},
                   {"dataupdate", "timestamp"},
                   {"sincronizado", "integer DEFAULT 0"},
               }),
        // a person: client, supplier, employee
        tabela("pessoas",
               {
                   {"id", "varchar(32)NOT NULL PRIMARY KEY"},
                   {"categoriaid", "varchar(32)"},
                   {"docfin", "varchar(19)"},
                   {"nome", "varchar(100)"},
                   {"apelido", "varchar(100)"},
                   {"docid", "varchar(25)"},
                   {"nascimento", "date"},
                   {"limite", "decimal(15,2)"},
                   {"fone1", "varchar(50)"},
                   {"fone2", "varchar(50)"},
                   {"fone3", "varchar(50)"},
                   {"email", "varchar(100)"},
                   {"sexo", "varchar(15)"},
                   {"estadocivil", "varchar(25)"},
                   {"tipodecasa", "varchar(25)"},
                   {"profissao", "varchar(50)"},
                   {"empresa", "varchar(100)"},
                   {"salario", "decimal(15,2)"},
                   {"nomedamae", "varchar(100)"},
                   {"nomedopai", "varchar(100)"},
                   {"nomedoconjuge", "varchar(100)"},
                   {"nacionalidade", "varchar(100)"},
                   {"naturalidade", "varchar(100)"},
                   {"obs", "varchar(2500)"},
                   {"status", "integer"},
                   {"dataupdate", "timestamp"},
                   {"sincronizado", "integer DEFAULT 0"},
                   {"senha", "varchar(50)"},
                   {"empresaid", "varchar(32)"},
                   {"codigo", "varchar(50)"},
                   {"indiedest", "integer DEFAULT 9"},
               },
               {"id", "empresaid", "categoriaid", "docfin", "nome", "apelido", "docid", "nascimento", "limite",
                "fone1", "fone2", "fone3", "email", "sexo", "estadocivil", "tipodecasa", "profissao", "empresa",
                "salario", "nomedamae", "nomedopai", "nomedoconjuge", "nacionalidade", "naturalidade", "obs",
                "status", "senha", "codigo", "dataupdate", "sincronizado", "indiedest"}),
        // a membership of a person in a group
        tabela("pessoasgrupos",
               {
                   {"id", "varchar(32)NOT NULL PRIMARY KEY"},
                   {"empresaid", "varchar(32)"},
                   {"pessoaid", "varchar(32)"},
                   {"grupoid", "varchar(32)"},
                   {"funcaoid", "varchar(32)"},
                   {"imovelid", "varchar(32)"},
                   {"localid", "varchar(32)"},
                   {"status", "integer DEFAULT 1"},
                   {"dataupdate", "timestamp"},
                   {"sincronizado", "integer DEFAULT 0"},
               }),
        // a link of a person to a row of another table
        tabela("pessoasvinculos",
               {
                   {"id", "varchar(32)NOT NULL PRIMARY KEY"},
                   {"tabela", "varchar(25)"},
                   {"pessoaid", "varchar(32)"},
                   {"tabelaid", "varchar(32)"},
                   {"dataupdate", "timestamp"},
                   {"sincronizado", "integer DEFAULT 0"},
                   {"status", "integer"},
                   {"empresaid", "varchar(32)"},
               },
               {"id", "empresaid", "tabela", "pessoaid", "tabelaid", "status", "dataupdate", "sincronizado"}),
        // a gatehouse entry or exit
        tabela("portarias",
               {
                   {"id", "varchar(32) PRIMARY KEY"},
                   {"empresaid", "varchar(32)"},
                   {"tipo", "integer"},
                   {"imovelid", "varchar(32)"},
                   {"localid", "varchar(32)"},
                   {"pessoaid", "varchar(32)"},
                   {"funcionarioid", "varchar(32)"},
                   {"data", "timestamp"},
                   {"obs", "varchar(2500)"},
                   {"status", "integer DEFAULT 1"},
                   {"dataupdate", "timestamp"},
                   {"sincronizado", "integer DEFAULT 0"},
               }),
        // a project
        tabela("projetos",
               {
                   {"id", "varchar(32)NOT NULL PRIMARY KEY"},
                   {"empresaid", "varchar(32)"},
                   {"nome", "varchar(254)"},
                   {"descricao", "varchar(2500)"},
                   {"categoria", "varchar(50)"},
                   {"projetopaiid", "varchar(32)"},
                   {"datainicial", "date DEFAULT CURRENT_DATE"},
                   {"datafinal", "date"},
                   {"status", "integer"},
                   {"dataupdate", "timestamp"},
                   {"sincronizado", "integer DEFAULT 0"},
               }),
        // a task (also the farm's animal handlings)
        tabela("tarefas",
               {
                   {"id", "varchar(32)NOT NULL PRIMARY KEY"},
                   {"osid", "varchar(32)"},
                   {"responsavelid", "varchar(32)"},
                   {"imovelid", "varchar(32)"},
                   {"localid", "varchar(32)"},
                   {"servicoid", "varchar(32)"},
                   {"equipamentoid", "varchar(32) DEFAULT 'ITEM-PATRINONIAL'"},
                   {"inicio", "timestamp"},
                   {"conclusaoprevista", "timestamp"},
                   {"conclusaoefetiva", "timestamp"},
                   {"descricao", "varchar(254)"},
                   {"obs", "varchar(2500)"},
                   {"status", "integer"},
                   {"contratoid", "varchar(32)"},
                   {"comercioid", "varchar(32)"},
                   {"empresaid", "varchar(32)"},
                   {"projetoid", "varchar(32)"},
                   {"dataupdate", "timestamp"},
                   {"sincronizado", "integer DEFAULT 0"},
                   {"chamadoid", "varchar(32)"},
                   {"peso", "decimal(15,3)"},
                   {"animalid", "varchar(32)"},
                   {"categoria", "varchar(100)"},
               },
               {"id", "osid", "responsavelid", "imovelid", "localid", "servicoid", "equipamentoid", "inicio",
                "conclusaoprevista", "conclusaoefetiva", "descricao", "obs", "status", "contratoid", "comercioid",
                "empresaid", "projetoid", "chamadoid", "peso", "categoria", "animalid", "dataupdate",
                "sincronizado"}),
        // one action recorded in a task's history, kept whole however long the history grows
        // (the task's obs keeps only the newest part that fits it); sequencia orders a task's
        // entries, 0 is the history the task held before its entries were kept here
        tabela("tarefashistoricos",
               {
                   {"id", "varchar(32)NOT NULL PRIMARY KEY"},
                   {"tarefaid", "varchar(32)NOT NULL"},
                   {"empresaid", "varchar(32)"},
                   {"sequencia", "integer DEFAULT 0"},
                   {"data", "timestamp"},
                   {"usuarioid", "varchar(32)"},
                   {"descricao", "varchar(2800)"},
                   {"status", "integer DEFAULT 1"},
                   {"dataupdate", "timestamp"},
                   {"sincronizado", "integer DEFAULT 0"},
               }),
        // a link of a task to another row
        tabela("tarefasvinculos",
               {
                   {"id", "varchar(32)NOT NULL PRIMARY KEY"},
                   {"tarefaid", "varchar(32)NOT NULL"},
                   {"origemid", "varchar(32)"},
                   {"status", "integer DEFAULT 1"},
                   {"data", "timestamp"},
                   {"tipo", "varchar(25)NOT NULL"},
                   {"dataupdate", "timestamp"},
                   {"sincronizado", "integer DEFAULT 0"},
                   {"obs", "varchar(2500)"},
               },
               {"id", "tarefaid", "tipo", "origemid", "data", "status", "obs", "dataupdate", "sincronizado"}),
    };
}

// Maps derived from tabelasSchema(), so that a question about a name does not walk all tables.
// Both are keyed by the exact table name and filled in the same loop, so a table found in one is
// found in the other. They have nothing to do with the database's indexes, which IndiceSchema
// describes.
struct Indices
{
    // Table name to its position in tabelasSchema(): agendamentos gives 0, animais 1 and caixas 2.
    // A stored position stays right because the list is constant once it has been built.
    QHash<QString, int> porNome;
    // Table name to the set of its column names, meant for membership tests alone. A set keeps no
    // order, so whatever depends on the order of the columns has to read TabelaSchema::colunas or
    // ordemCriacao instead.
    QHash<QString, QSet<QString>> colunas;
};

// Builds both maps at the first call and returns the same object from then on. C++ guarantees that
// a function-local static is initialised once even when several threads arrive together; after
// that the data is constant, and readers need no lock.
const Indices& indicesDeNome()
{
    // The lambda runs as the initialiser, which lets ind be const although it is filled step by
    // step. Nothing inside it may call tabelaSchema, ehTabelaSchema or ehColunaSchema: they lead
    // back to indicesDeNome while its static is still being initialised, and entering that
    // initialisation again from the same thread is undefined behaviour.
    static const Indices ind = [] {
        Indices r;
        // Going through the function makes sure that the table list is complete before the maps
        // are drawn from it, whichever of the two is asked for first. The dependency runs one way:
        // tabelasSchema() must not use these maps in turn.
        const auto& ts = tabelasSchema();
        // Counts positions instead of using a range loop, because the position itself is the value
        // that porNome stores.
        for (int i = 0; i < ts.size(); ++i) {
            // insert replaces the value of a key that is already there. If a table name stood
            // twice in the list, tabelaSchema would reach only the later entry while the passes
            // would still visit both, so table names have to be unique.
            r.porNome.insert(ts[i].nome, i);
            // operator[] creates an empty set for a table name it does not know yet, so no
            // separate insert is needed. The reference may be used only within this turn of the
            // loop: the next table's insertion can make the hash grow and move its sets, which
            // would leave the reference dangling.
            QSet<QString>& s = r.colunas[ts[i].nome];
            // A set swallows a repeated name without notice, so its size does not prove how many
            // columns were entered. Only names go in; the type texts stay in the table list, where
            // TabelaSchema::coluna finds them.
            for (const auto& c : ts[i].colunas) s.insert(c.nome);
        }
        return r;
    }();
    // The object lives until the static objects are destroyed at the end of the program, so
    // callers can keep iterators into both maps without holding anything else alive.
    return ind;
}

// Describes an index over one column under the name idx_<table>_<column>. To stay within 31
// characters, the table and column names may take 26 together, since idx_ and the second
// underscore use 5. comerciositens with datainclusao makes 14 + 12 = 26 and just fits, as does
// complementos with produtoprecoid at 12 + 14. A longer pair needs an entry written out with a
// shortened name.
IndiceSchema indiceSimples(const char* tabela, const char* coluna)
{
    // Neither name is looked up in tabelasSchema(), so a misspelt one is not noticed here. Both
    // have to be spelt exactly as in the table list, because the create statement quotes the table
    // and the column and quoted names are matched by case on Firebird.
    const QString t = QString::fromLatin1(tabela), c = QString::fromLatin1(coluna);
    // The values stand for the index name, the table and the column list, and the inner braces
    // make a list of one. itensprecos with itemid gives idx_itensprecos_itemid on itensprecos over
    // itemid. The name is in lower case here, while the catalogue read of a Firebird database
    // returns index names in upper case, so a comparison of the two has to bring them to one case
    // first.
    return {"idx_" + t + "_" + c, t, {c}};
}

}

// Turns the stored positions back into whole columns, name and type text together, as a create
// statement needs them. For configuracoes the positions are 0, 3, 1, 2, 4, 5, so the result runs
// id, empresaid, chave, valor, dataupdate, sincronizado, although empresaid is the fourth column
// of the list. The caller gets a list of its own and can change it without touching the schema.
QList<ColunaSchema> TabelaSchema::colunasNaOrdemDeCriacao() const
{
    QList<ColunaSchema> r;
    // The result gets one entry per stored position, so the space is known beforehand. The length
    // of ordemCriacao decides, not that of colunas: the two differ when the create order leaves
    // out or repeats a column.
    r.reserve(ordemCriacao.size());
    // at() demands a position inside colunas and has no fallback for one outside it. tabela()
    // keeps to that by taking each position from a loop over the same list; a TabelaSchema filled
    // in any other way has to follow the same rule.
    for (int i : ordemCriacao) r << colunas.at(i);
    return r;
}

// Finds a column by its exact name and returns null when the table has none of that name. The
// pointer leads into this table's own list, so it holds only while the table exists and its
// columns are not changed. For the tables of tabelasSchema() that is the rest of the program's
// run; for a local TabelaSchema it should not be kept beyond the object's life.
const ColunaSchema* TabelaSchema::coluna(const QString& n) const
{
    // The loop variable has to be a reference, because its address is returned: with a copy the
    // pointer would lead to a local object that is gone after the return. The comparison respects
    // case, and if a name stood twice the first column would win.
    for (const auto& c : colunas)
        if (c.nome == n) return &c;
    // Null is an ordinary answer, not an error. tamanhoColunaSchema and tipoColunaSchema both
    // depend on it and test the pointer before they read the type.
    return nullptr;
}

// Hands out the one shared list of tables by reference. Because all callers see the same object, a
// position taken from porNome or a pointer from tabelaSchema means the same table everywhere, and
// asking again costs nothing after the first call.
const QList<TabelaSchema>& tabelasSchema()
{
    // Built at the first call and not when the program is loaded. The order in which different
    // source files initialise their globals is not fixed, so a namespace-level list could still be
    // empty when another file's initialiser asks for it. The const matters as well: changing a
    // QList can move its elements, which would break the pointers that tabelaSchema has given out.
    static const QList<TabelaSchema> tabelas = montarTabelas();
    return tabelas;
}

// Finds a table by name through the hash and returns the entry of the shared list itself, or null
// when the schema has no such table. The caller does not own the pointer and must not delete it.
// Case counts: caixas leads to position 2, while Caixas finds nothing.
const TabelaSchema* tabelaSchema(const QString& nome)
{
    const auto& ind = indicesDeNome();
    // constFind neither adds the key nor copies a value. For an unknown name it returns cend(),
    // which must not be dereferenced, so the test on the next line has to come before the position
    // is read.
    const auto it = ind.porNome.constFind(nome);
    // at() returns a reference to the element, so the address taken here lies inside the static
    // list and not in a temporary. The position cannot be out of range, because porNome was filled
    // by counting through this same constant list.
    return it == ind.porNome.cend() ? nullptr : &tabelasSchema().at(*it);
}

// Gives the table names in the order in which the schema passes visit the tables. The list is made
// anew at each call, so the caller may sort or shorten it freely.
QStringList nomesTabelasSchema()
{
    QStringList r;
    // Reads the table list and not the keys of porNome, because a QHash returns its keys in no
    // dependable order.
    for (const auto& t : tabelasSchema()) r << t.nome;
    return r;
}

// Gives the column names in the order of the column checks, which is not always the create order.
// For configuracoes that is id, chave, valor, empresaid, dataupdate, sincronizado, whereas the
// create statement has empresaid in second place. An unknown table gives an empty list instead of
// an error, so a caller that has to tell a wrong name apart should ask ehTabelaSchema.
QStringList colunasTabelaSchema(const QString& tabela)
{
    QStringList r;
    // The null test covers the unknown table: the loop is skipped and the empty list is returned.
    // Without it the loop would read through a null pointer.
    if (const TabelaSchema* t = tabelaSchema(tabela))
        for (const auto& c : t->colunas) r << c.nome;
    return r;
}

// Answers from the hash, without walking the tables. It speaks of the schema and not of the
// connected database: a listed table counts even before it has been created, and a table that
// exists in the database but is not listed does not. As with the other lookups, the name has to
// match in case.
bool ehTabelaSchema(const QString& nome) { return indicesDeNome().porNome.contains(nome); }

// Tells whether the schema gives this table this column. The name sets spare the walk through the
// columns that TabelaSchema::coluna makes. itens with barras gives true and pessoas with barras
// gives false, since the people's table has no such column. False does not say which of the two
// names was unknown.
bool ehColunaSchema(const QString& tabela, const QString& coluna)
{
    const auto& ind = indicesDeNome();
    // Keeps an iterator to the set where it lies in the map. Reading it with operator[] would copy
    // it, since on a constant QHash that operator returns the value and not a reference.
    const auto it = ind.colunas.constFind(tabela);
    // The order of the two conditions matters: for an unknown table the first is false and the
    // second is never evaluated, so the end iterator is not dereferenced.
    return it != ind.colunas.cend() && it->contains(coluna);
}

// The order of the columns in a composite entry carries meaning: an index helps a query that fixes
// its leading columns and then takes a range of the next one. caixaid, operacao, emissao thus
// covers one register, one operation and a period in a single range. Without a fixed operacao the
// rows of a period lie scattered in it, which is what the separate entry over caixaid and emissao
// covers. As for name lengths, idx_lancamentos_pessoaid_status_operacao would take 40 characters,
// while idx_lanc_pessoa_status_operacao takes exactly 31.
const QList<IndiceSchema>& indicesSchema()
{
    // The lists that the shop opens most: entries by person, state, settlement and dates,
    // prices by item, stock movements by price, property, kind and time, and the registers by
    // status, and the category lists in their order. Firebird 3 takes names of at most 31 characters, so the composite index over
    // person, status and operation carries a shortened name.
    static const QList<IndiceSchema> indices = {
        indiceSimples("lancamentos", "quitacaoid"),
        indiceSimples("lancamentos", "emissao"),
        indiceSimples("lancamentos", "vencimento"),
        indiceSimples("lancamentos", "pessoaid"),
        indiceSimples("lancamentos", "status"),
        indiceSimples("lancamentos", "operacao"),
        indiceSimples("pessoas", "status"),
        {"idx_lanc_pessoa_status_operacao", "lancamentos", {"pessoaid", "status", "operacao"}},
        {"idx_lancamentos_quitacao_status", "lancamentos", {"quitacaoid", "status"}},
        // A register's balance reads its last opening or closing and the entries since it,
        // received or sent: each one range, however long the register's history.
        {"idx_lanc_caixa_oper_emissao", "lancamentos", {"caixaid", "operacao", "emissao"}},
        {"idx_lancamentos_caixaid_emissao", "lancamentos", {"caixaid", "emissao"}},
        {"idx_lanc_caixaorigem_emissao", "lancamentos", {"caixaorigemid", "emissao"}},
        indiceSimples("itensprecos", "itemid"),
        indiceSimples("itensprecos", "status"),
        indiceSimples("comercios", "status"),
        indiceSimples("estoques", "status"),
        indiceSimples("estoques", "imovelid"),
        indiceSimples("estoques", "operacao"),
        indiceSimples("estoques", "precoid"),
        indiceSimples("estoques", "datahora"),
        indiceSimples("itens", "status"),
        indiceSimples("itens", "empresaid"),
        // The item picker shows its first screen from the first items by name while the whole
        // list is read: without it 100,000 items are sorted before that screen shows.
        indiceSimples("itens", "nome"),
        indiceSimples("categorias", "status"),
        // The category lists are ordered by position, then name: without it a large register
        // is sorted whole before its first row shows.
        {"idx_categorias_ordem_nome", "categorias", {"ordem", "nome"}},
        // A balance reads the last count of a price and the entries or exits since it: each one
        // range of this index, however long the price's history.
        {"idx_estoques_preco_oper_data", "estoques", {"precoid", "operacao", "datahora"}},
        // The person list is ordered by name: without it 100,000 people are sorted whole before
        // the first row shows.
        indiceSimples("pessoas", "nome"),
        // A scanned code finds its item or price by barcode, and a sale's lines are read by
        // document after every change: each one range, however large the register.
        indiceSimples("itens", "barras"),
        indiceSimples("itensprecos", "barras"),
        // A supplier's invoice links each of its lines by the item's description digest or the
        // price's purchase barcode too: one lookup per line instead of a walk over the catalogue.
        indiceSimples("itens", "compradescricaomd5"),
        indiceSimples("itensprecos", "comprabarras"),
        indiceSimples("comerciositens", "comercioid"),
        // The recipe of the price sold, read for every line added.
        indiceSimples("itensinsumos", "precoid"),
        // The line dialog asks at every item whether its price or its category offers
        // complements, and the chooser reads each group's offers: one lookup each instead of a
        // walk over every offer of the shop.
        indiceSimples("complementos", "produtoprecoid"),
        indiceSimples("complementos", "categoriaid"),
        // The order-tab cards show each open sale's card barcode, and the delivery list joins
        // each sale's address row: one lookup each instead of a scan per card.
        indiceSimples("comandas", "numero"),
        indiceSimples("enderecos", "origemid"),
        // A sale's entries are read by document after every scan, payment and change: without
        // it each read walks every entry of the shop.
        indiceSimples("lancamentos", "comercioid"),
        // Every invoice reads its operation's CFOP rules of one side of the border.
        {"idx_fiscalregras_oper_interno", "fiscalregrascfops", {"operacaoid", "interno"}},
        // The sales search reads one type's documents of a period, the grouped reports the
        // same range; the ranking of items sold reads the lines of a period.
        {"idx_comercios_tipo_abertura", "comercios", {"tipo", "abertura"}},
        indiceSimples("comerciositens", "datainclusao"),
        // The room panel reads each room's stays, and a stay lists its guests.
        indiceSimples("ocupacoes", "localid"),
        indiceSimples("ocupacoespessoas", "ocupacaoid"),
        // A schedule board shows the slots of one day and shift: one range of its own slots
        // instead of a walk over every board's.
        {"idx_horarios_quadro_dia_hora", "horarios", {"quadroid", "semanadia", "hora"}},
        // A service order lists its tasks and its own entries; a task its people and its
        // history; the task and order searches read one period of starts and openings.
        indiceSimples("tarefas", "osid"),
        indiceSimples("tarefas", "inicio"),
        indiceSimples("tarefasvinculos", "tarefaid"),
        indiceSimples("tarefashistoricos", "tarefaid"),
        indiceSimples("os", "abertura"),
        indiceSimples("lancamentos", "osid"),
        // A ticket lists its notes, orders and tasks; the ticket and appointment searches read
        // one period of openings and starts. The notes' index carries a shortened name.
        {"idx_chamadoshist_chamado_data", "chamadoshistoricos", {"chamadoid", "data"}},
        indiceSimples("os", "chamadoid"),
        indiceSimples("tarefas", "chamadoid"),
        indiceSimples("chamados", "abertura"),
        indiceSimples("agendamentos", "datainicial"),
        // An animal's tabs read its group's members, handlings, entries and produced lines; the
        // gatehouse reader finds a person by code at every reading; the farm, rental and
        // gatehouse searches read one period.
        indiceSimples("animais", "loteid"),
        indiceSimples("tarefas", "animalid"),
        indiceSimples("lancamentos", "animalid"),
        indiceSimples("comerciositens", "animalid"),
        indiceSimples("pessoas", "codigo"),
        indiceSimples("incubacoes", "datainicio"),
        indiceSimples("locacoes", "datalocacao"),
        indiceSimples("portarias", "data"),
    };
    // A new entry has to name a table and columns of tabelasSchema() and bring an index name of
    // its own. Index names are unique across the whole database in both Firebird and SQLite, not
    // per table, so two tables cannot share one. A create statement under a name that already
    // exists is rejected, so giving an entry other columns under its old name does not change
    // databases that already have the index; a new name does reach them.
    return indices;
}

// Returns the declared length of a text column, or 0 when there is none to report: for an unknown
// table, an unknown column, or a type other than char and varchar. A caller has to take 0 as no
// known length, not as a column that holds nothing. The number is the one in the list: a database
// whose column was created from an earlier type text keeps its own length, because existing
// columns are not altered.
int tamanhoColunaSchema(const QString& tabela, const QString& coluna)
{
    const TabelaSchema* t = tabelaSchema(tabela);
    // coluna may be called only on a table that was found. A missing table and a missing column
    // both end in a null c, so a single test afterwards covers the two cases.
    const ColunaSchema* c = t ? t->coluna(coluna) : nullptr;
    // Has to come before the match further down, which reads the type text through c.
    if (!c) return 0;
    // Anchored at the start, so that only the type itself counts and not a char( somewhere in a
    // default value. Nothing is required after the closing bracket: varchar(32)NOT NULL PRIMARY
    // KEY gives 32 and varchar(100) DEFAULT '1' gives 100. integer, timestamp and decimal(15,2) do
    // not match. The (?:var)? part forms no group of its own, which keeps the number in group 1.
    // Being static, the expression is kept between calls and not built again for every column
    // asked about.
    static const QRegularExpression texto(QStringLiteral("^\\s*(?:var)?char\\s*\\(\\s*(\\d+)\\s*\\)"),
                                          QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = texto.match(c->tipo);
    // Group 1 consists of digits only, so the conversion can fail only for a number beyond the
    // range of int. toInt then returns 0, the same answer as for a type without a length.
    return m.hasMatch() ? m.captured(1).toInt() : 0;
}

// Returns the type text exactly as the list has it, including default and key clauses. For valor
// of lancamentos that is decimal(15,2) DEFAULT 0, and for its id varchar(32)NOT NULL PRIMARY KEY,
// with the missing blank. Whoever needs only the type, its precision or its scale has to take them
// out of the text.
QString tipoColunaSchema(const QString& tabela, const QString& coluna)
{
    const TabelaSchema* t = tabelaSchema(tabela);
    // The same two steps as in the size lookup: the table is tested first, so that coluna is not
    // called through a null pointer, and either miss leaves c null.
    const ColunaSchema* c = t ? t->coluna(coluna) : nullptr;
    // An unknown table or column gives a null QString. Every column of the list has a type text,
    // so an empty result always means that the name was not found.
    return c ? c->tipo : QString();
}

// Gives core the two lookups as functions, so the dependency runs from the schema to core and core
// can ask about columns without knowing the table list. The initialiser of colunasRegistradas
// below makes the call during static initialisation, so a program does not have to make it itself.
// Calling it again only passes the same two functions once more.
void registrarTamanhoColunasSchema()
{
    // Passes the function itself and not a result. Nothing in this registration reads the tables,
    // so they need not have been built at this early point; the list comes into being when it is
    // first asked for.
    definirFonteTamanhoColunas(tamanhoColunaSchema);
    // Both lookups take the table first and the column second. The two parameters have the same
    // type, so a changed order in one of them would still compile, and its lookups would then
    // search for a table under a column's name.
    definirFonteTiposColunas(tipoColunaSchema);
}

namespace {
// Every program that links the schema (the desktop, both servers, the tools, the tests) knows
// its columns' sizes and types from the start, so the write helpers of core check numbers in
// all of them, not only where a start-up remembered to register them.
const bool colunasRegistradas = (registrarTamanhoColunasSchema(), true);
}

// The company, the people and the catalogue of the legacy database.
#include "core/data/funcaoCarimbo.h"
#include "core/session/uVariaveisGlobais.h"
#include "sync/migracao/migracaoInterno.h"

namespace migracao {
namespace {

// Cuts characters with a code up to 32 from both ends, control characters included, and leaves
// those inside alone: "  Pizza Doce " becomes "Pizza Doce". For text of blanks only, i runs up to
// f and the result is empty. A no-break space (code 160) stays, unlike with QString::trimmed.
QString semBrancos(const QString& t)
{
    int i = 0, f = t.size();
    while (i < f && t.at(i).unicode() <= ' ') ++i;
    while (f > i && t.at(f - 1).unicode() <= ' ') --f;
    return t.mid(i, f - i);
}

// Upper case of the letters a to z only: accented letters keep their case, as the older product
// stored them.
QString maiusculasAscii(QString t)
{
    // The argument is a copy, so the caller's text is not changed. In ASCII the two cases lie 32
    // apart: a (97) becomes A (65), and "pão" becomes "PãO".
    for (QChar& ch : t)
        if (ch >= 'a' && ch <= 'z') ch = QChar(ch.unicode() - 32);
    return t;
}

// Copies one legacy person table into pessoas, with one address per person. The three callers
// differ in the column prefix px, so "FOR_" + "NOME" reads FOR_NOME, and cliente adds the columns
// that are read from the customer table alone. The rows share one target table, yet a supplier and
// a customer with code 5 do not meet there, because the table name is part of the text hashed into
// the id.
void migrarPessoas(Contexto& c, const QString& tabela, const QString& px, const QString& nomeErro, bool cliente)
{
    if (!c.existeOrigem(tabela)) return;
    const bool funcionario = tabela == QLatin1String("FUNCIONARIOS");
    const Copia copia{tabela, QStringLiteral("pessoas"), "Erro Insert " + nomeErro + ": "};
    for (const QSqlRecord& l : c.ler("SELECT * FROM " + nome(tabela))) {
        const QString id = textoCodigo(l.value(QStringLiteral("ID")));
        const QString nomePessoa = l.value(px + "NOME").toString();
        // The lambdas refer to l, id and nomePessoa, which last for one pass of the loop, so
        // copiar has to be done with them when it returns.
        const auto pessoa = [&]() {
            QVariantMap p{
                {"nome", texto(l, px + "NOME")},
                {"docfin", texto(l, px + "DOC_FIN")},
                {"docid", texto(l, px + "DOC_ID")},
                {"fone1", texto(l, px + "TELEFONE")},
                {"fone2", texto(l, px + "CELULAR")},
                {"fone3", texto(l, px + "FAX")},
                {"email", texto(l, px + "EMAIL")},
                {"obs", texto(l, px + "OBS")},
                {"status", 1},
            };
            // For an employee the map has no apelido key at all, rather than an empty value.
            if (!funcionario) p.insert("apelido", texto(l, px + "APELIDO"));
            if (cliente) {
                p.insert("sexo", texto(l, "CLI_SEXO"));
                p.insert("estadocivil", texto(l, "CLI_CIVIL"));
                p.insert("nascimento", data(l, "CLI_NASCIMENTO"));
                p.insert("tipodecasa", texto(l, "CLI_CASA"));
                p.insert("profissao", texto(l, "CLI_PROFISSAO"));
                p.insert("empresa", texto(l, "CLI_EMPRESA"));
                p.insert("salario", numero(l, "CLI_SALARIO"));
                p.insert("limite", numero(l, "CLI_LIMITE"));
                p.insert("nomedopai", texto(l, "CLI_PAI"));
                p.insert("nomedamae", texto(l, "CLI_MAE"));
                p.insert("nomedoconjuge", texto(l, "CLI_CONJUGUE"));
                p.insert("nacionalidade", texto(l, "CLI_NACIONALIDADE"));
                p.insert("naturalidade", texto(l, "CLI_NATURALIDADE"));
            }
            return p;
        };
        // The address takes the person's own id, and origemtabela tells which table origemid
        // points into. The exception is caught inside the lambda, so a refused address is logged
        // under the person's name and does not reach copiar as an error.
        const auto endereco = [&]() {
            try {
                const QVariantMap e{
                    {"id", id},
                    {"origemid", id},
                    {"origemtabela", QStringLiteral("pessoas")},
                    {"nome", QStringLiteral("PADRAO")},
                    {"logradouro", texto(l, px + "LOGADOURO")},
                    {"numero", texto(l, px + "NUMERO")},
                    {"complemento", texto(l, px + "COMPLEMENTO")},
                    {"bairro", texto(l, px + "BAIRRO")},
                    {"cep", texto(l, px + "CEP")},
                    {"pais", texto(l, px + "PAIS")},
                    {"uf", texto(l, px + "ESTADO")},
                    {"municipio", texto(l, px + "CIDADE")},
                    {"status", 1},
                };
                QString motivo;
                if (inserirLinha(c.destino, QStringLiteral("enderecos"), e, &motivo).isEmpty()) throw Erro(motivo);
            } catch (const Erro& e) {
                c.erro("Erro ao migrar endereço do cliente: " + nomePessoa + " Detalhes: " + e.texto());
            }
        };
        c.copiar(copia, id, nomePessoa, pessoa, false, endereco);
    }
}

} // namespace

// Decides which company id the account uses and sees that a company, a caixa and an imovel exist
// under it. An active company already in the target takes precedence over the session's id, and
// the legacy company is then not inserted. A failed read, a missing id or a refused caixa or
// imovel throws out of the step, while a refused company or address row is only logged.
void zEMPRESA(Contexto& c)
{
    // Without a company id in the session, firebaseLocalUID takes its place. The result is written
    // back before the table check, so the session holds it even when the legacy database has no
    // EMPRESA table.
    QString empresaId = lerSessao(&TSessaoGlobal::empresaId);
    if (empresaId.isEmpty()) empresaId = lerSessao(&TSessaoGlobal::firebaseLocalUID);
    gravarSessao(&TSessaoGlobal::empresaId, empresaId);
    if (!c.existeOrigem(QStringLiteral("EMPRESA"))) return;
    QList<QSqlRecord> linhas;
    try {
        linhas = c.ler(QStringLiteral("SELECT * FROM \"EMPRESA\""));
    } catch (const Erro& e) {
        throw Erro("Erro ao migrar EMPRESA.\r\r" + e.texto());
    }
    // Declared outside the loop because the caixa and the imovel below take the name. With several
    // legacy rows they hold the last one read, and with none they stay empty.
    QString idLegado, nomeEmpresa;
    for (const QSqlRecord& l : linhas) {
        idLegado = textoCodigo(l.value(QStringLiteral("ID")));
        nomeEmpresa = l.value(QStringLiteral("EMP_NOME")).toString();
        // Asked again for each legacy row, so a second row meets the company the first one has
        // just inserted with status 1 and does not try the same id again.
        const QList<QSqlRecord> ativas =
            c.lerDestino(QStringLiteral("SELECT \"id\", \"nome\" FROM \"empresas\" WHERE \"status\" = 1"));
        if (!ativas.isEmpty()) {
            c.log("AVISO: Registro EMPRESA#" + empresaId + " " + ativas.first().value(1).toString() +
                  " já existe no destino.");
            // The id found in the target replaces the session's, so the caixa and the imovel are
            // looked up and created under the company that exists.
            empresaId = ativas.first().value(0).toString();
            gravarSessao(&TSessaoGlobal::empresaId, empresaId);
            continue;
        }
        // Checked only when a company has to be created, since an existing one supplies its own
        // id. Without this stop the row would go in with an empty id.
        if (empresaId.isEmpty())
            throw Erro(QStringLiteral("A conta não tem identificação: entre na conta antes de migrar."));
        try {
            const QVariantMap empresa{
                {"id", empresaId},
                {"descricao", texto(l, "EMP_NOME")},
                {"nome", texto(l, "EMP_NOME")},
                {"apelido", texto(l, "EMP_APELIDO")},
                {"docfin", texto(l, "EMP_DOC_FIN")},
                {"docid", texto(l, "EMP_DOC_ID")},
                {"fone1", texto(l, "EMP_TELEFONE")},
                {"email", texto(l, "EMP_EMAIL")},
                {"slogan", texto(l, "EMP_SLOGAN")},
                {"status", 1},
            };
            QString motivo;
            if (inserirLinha(c.destino, QStringLiteral("empresas"), empresa, &motivo).isEmpty()) throw Erro(motivo);
        } catch (const Erro& e) {
            c.erro("Erro Insert EMPRESA: " + e.texto());
            continue;
        }
        // The company is already inserted here, so a refused address gets its own catch and does
        // not skip the lines that follow.
        try {
            const QVariantMap endereco{
                {"id", empresaId},
                {"origemid", empresaId},
                {"origemtabela", QStringLiteral("empresas")},
                {"nome", QStringLiteral("PADRAO")},
                {"logradouro", texto(l, "EMP_LOGADOURO")},
                {"numero", texto(l, "EMP_NUMERO")},
                {"complemento", texto(l, "EMP_COMPLEMENTO")},
                {"bairro", texto(l, "EMP_BAIRRO")},
                {"cep", texto(l, "EMP_CEP")},
                {"pais", texto(l, "EMP_PAIS")},
                {"uf", texto(l, "EMP_ESTADO")},
                {"municipio", texto(l, "EMP_CIDADE")},
                {"status", 1},
            };
            QString motivo;
            if (inserirLinha(c.destino, QStringLiteral("enderecos"), endereco, &motivo).isEmpty()) throw Erro(motivo);
        } catch (const Erro& e) {
            c.erro("Erro ao migrar endereço do cliente: " + nomeEmpresa + " Detalhes: " + e.texto());
        }
        gravarSessao(&TSessaoGlobal::empresaId, empresaId);
        c.log("Registro EMPRESA#" + empresaId + " " + nomeEmpresa + " inserido com sucesso!");
    }
    // The id can still be empty when the session has none and EMPRESA has no rows; the caixa and
    // the imovel would then belong to no company.
    if (empresaId.isEmpty()) return;
    QString motivo;
    // Stands outside the loop with its own existence check, so a missing caixa is added even when
    // the company was already there, and a second run skips it. Sharing the company's id makes the
    // check a plain lookup.
    if (!c.existeDestino(QStringLiteral("caixas"), empresaId)) {
        const QVariantMap caixa{{"id", empresaId},
                                {"empresaid", empresaId},
                                {"tipo", QStringLiteral("1")},
                                {"nome", nomeEmpresa},
                                {"descricao", "Caixa Migrado do Bravacor 2.0: " + nomeEmpresa},
                                {"status", 1}};
        if (inserirLinha(c.destino, QStringLiteral("caixas"), caixa, &motivo).isEmpty()) throw Erro(motivo);
        c.log("Registro CAIXA#" + idLegado + " " + nomeEmpresa + " inserido com sucesso!");
    }
    // This row has the company's id too. zLOCAIS_PRODUCAO fills imovelid from c.empresaDestinoId,
    // which finds this row only as long as the two ids agree.
    if (!c.existeDestino(QStringLiteral("imoveis"), empresaId)) {
        const QVariantMap imovel{{"id", empresaId},
                                 {"empresaid", empresaId},
                                 {"proprietarioid", QString()},
                                 {"zona", QStringLiteral("URBANA")},
                                 {"nome", nomeEmpresa},
                                 {"status", 1},
                                 {"imovelpaiid", QString()},
                                 {"descricao", QString::fromUtf8("Imovél Principal - ") + nomeEmpresa}};
        if (inserirLinha(c.destino, QStringLiteral("imoveis"), imovel, &motivo).isEmpty()) throw Erro(motivo);
        c.log("Registro IMOVEL#" + idLegado + " " + nomeEmpresa + " inserido com sucesso!");
    }
}

void zFORNECEDORES(Contexto& c) { migrarPessoas(c, "FORNECEDORES", "FOR_", "Fornecedor", false); }
void zFUNCIONARIOS(Contexto& c) { migrarPessoas(c, "FUNCIONARIOS", "FUN_", "Funcionario", false); }

void zCLIENTES(Contexto& c)
{
    // migrarPessoas makes the same check, but only for itself; this one also keeps the customer
    // groups from being copied when there is no customer table.
    if (!c.existeOrigem(QStringLiteral("CLIENTES"))) return;
    migrarPessoas(c, "CLIENTES", "CLI_", "Cliente", true);
    if (!detalheExiste(c, QStringLiteral("CLIENTES"), QStringLiteral("CLIENTES_GRUPO"))) return;
    const Copia copia{QStringLiteral("CLIENTES_GRUPO"), QStringLiteral("categorias"),
                      QStringLiteral("Erro Insert CLIENTES_GRUPO: ")};
    // Groups go into categorias, the table zCATEGORIAS fills as well, and tipo "pessoas" tells
    // them apart. The ids do not meet either: code 5 is hashed as CLIENTES_GRUPO5 here and as
    // CATEGORIAS5 there.
    for (const QSqlRecord& l : c.ler(QStringLiteral("SELECT * FROM \"CLIENTES_GRUPO\""))) {
        c.copiar(
            copia, textoCodigo(l.value(QStringLiteral("ID"))), l.value(QStringLiteral("CLI_GRUPO_NOME")).toString(),
            [&]() {
                return QVariantMap{{"nome", texto(l, "CLI_GRUPO_NOME")},
                                   {"tipo", QStringLiteral("pessoas")},
                                   {"status", 1},
                                   {"obs", QString()},
                                   {"meiominimo", 0},
                                   {"meiomaximo", 0},
                                   {"meionome", QString()}};
            },
            true);
    }
}

void zPRODUTOS(Contexto& c)
{
    if (!c.existeOrigem(QStringLiteral("PRODUTOS"))) return;
    const QList<QSqlRecord> produtos = c.ler(QStringLiteral("SELECT * FROM \"PRODUTOS\""));
    c.log(agoraTexto() + " - Migrando " + QString::number(produtos.size()) + " produtos...");
    if (produtos.isEmpty()) c.log(QStringLiteral("AVISO: Nenhum produto cadastrado na origem!"));
    const Copia copia{QStringLiteral("PRODUTOS"), QStringLiteral("itens"), QStringLiteral("Erro Insert PRODUTOS: ")};
    for (const QSqlRecord& l : produtos)
        c.copiar(
            copia, textoCodigo(l.value(QStringLiteral("ID"))), l.value(QStringLiteral("PRO_NOME")).toString(),
            [&]() {
                // PRO_LOCALID and PRO_CATEGORIAID are association columns with the ids of the
                // referenced legacy rows. The copied rows keep those ids, so no translation is
                // needed, but the columns must be filled before this step. The status is the
                // legacy one, not a fixed 1 as for people.
                return QVariantMap{
                    {"barras", texto(l, "PRO_BARRAS")},           {"nome", texto(l, "PRO_NOME")},
                    {"fabricante", texto(l, "PRO_FABRICANTE")},   {"unidade", texto(l, "PRO_UNIDADE")},
                    {"minestoque", numero(l, "PRO_MIN_ESTOQUE")}, {"controlarestoque", inteiro(l, "PRO_CON_ESTOQUE")},
                    {"comissao", numero(l, "PRO_COMISSAO")},      {"tipo", inteiro(l, "PRO_GRADE")},
                    {"status", inteiro(l, "PRO_STATUS")},         {"obs", texto(l, "PRO_OBS")},
                    {"localid", texto(l, "PRO_LOCALID")},         {"categoriaid", texto(l, "PRO_CATEGORIAID")}};
            },
            true);

    c.log(QStringLiteral("Começando a migração dos Insumos"));
    if (!detalheExiste(c, QStringLiteral("PRODUTOS"), QStringLiteral("PRODUTOS_INSUMOS"))) return;
    // PRI_PRECO and PRI_INSUMO both hold price codes, so each is looked up in PRODUTOS_PRECOS: a
    // row with 12 and 40 gets the ID of price 12 as PRECOID and that of price 40 as INSUMOID.
    // FIRST 1 keeps each subquery to one row, as Firebird rejects a scalar subquery that returns
    // more. A code without a price gives null, and the ingredient row is still returned.
    const QList<QSqlRecord> insumos = c.ler(QStringLiteral(
        "SELECT I.*, (SELECT FIRST 1 P.\"ID\" FROM \"PRODUTOS_PRECOS\" P WHERE P.\"PRP_CODIGO\" = I.\"PRI_PRECO\") AS "
        "PRECOID, "
        "(SELECT FIRST 1 P.\"ID\" FROM \"PRODUTOS_PRECOS\" P WHERE P.\"PRP_CODIGO\" = I.\"PRI_INSUMO\") AS INSUMOID "
        "FROM \"PRODUTOS_INSUMOS\" I"));
    c.log(agoraTexto() + " - Migrando " + QString::number(insumos.size()) + " produtos...");
    if (insumos.isEmpty()) c.log(QStringLiteral("AVISO 162: Nenhum produto (insumo) cadastrado na origem!"));
    const Copia copiaInsumo{QStringLiteral("PRODUTOS_INSUMOS"), QStringLiteral("itensinsumos"),
                            QStringLiteral("Erro Insert PRODUTOS_INSUMOS: ")};
    for (const QSqlRecord& l : insumos)
        c.copiar(
            copiaInsumo, textoCodigo(l.value(QStringLiteral("ID"))), textoCodigo(l.value(QStringLiteral("PRI_CODIGO"))),
            [&]() {
                return QVariantMap{{"precoid", texto(l, "PRECOID")},
                                   {"insumoid", texto(l, "INSUMOID")},
                                   {"quantidade", numero(l, "PRI_QUANTIDADE")},
                                   {"porcentagem", numero(l, "PRI_PORCENTAGEM")},
                                   {"status", 1}};
            },
            false);
}

// A price keeps its legacy ID in the target, and that same ID is what the subqueries in zPRODUTOS
// and zCATEGORIAS write as a reference. Changing the id here would leave ingredients and
// complements pointing at nothing.
void zPRODUTOS_PRECOS(Contexto& c)
{
    if (!c.existeOrigem(QStringLiteral("PRODUTOS_PRECOS"))) return;
    const Copia copia{QStringLiteral("PRODUTOS_PRECOS"), QStringLiteral("itensprecos"),
                      QStringLiteral("Erro Insert PRODUTOS_PRECOS: ")};
    for (const QSqlRecord& l : c.ler(QStringLiteral("SELECT * FROM \"PRODUTOS_PRECOS\"")))
        c.copiar(
            copia, textoCodigo(l.value(QStringLiteral("ID"))), l.value(QStringLiteral("PRP_DESCRICAO")).toString(),
            [&]() {
                return QVariantMap{{"itemid", texto(l, "PRP_PRODUTOID")},
                                   {"compra", numero(l, "PRP_P_COMPRA")},
                                   {"venda", numero(l, "PRP_P_VAREJO")},
                                   {"nome", texto(l, "PRP_DESCRICAO")},
                                   {"status", inteiro(l, "PRP_STATUS")}};
            },
            false);
}

void zCATEGORIAS(Contexto& c)
{
    if (!c.existeOrigem(QStringLiteral("CATEGORIAS"))) return;
    const Copia copia{QStringLiteral("CATEGORIAS"), QStringLiteral("categorias"),
                      QStringLiteral("Erro Insert CATEGORIAS: ")};
    for (const QSqlRecord& l : c.ler(QStringLiteral("SELECT * FROM \"CATEGORIAS\"")))
        c.copiar(
            copia, textoCodigo(l.value(QStringLiteral("ID"))), l.value(QStringLiteral("CAT_NOME")).toString(),
            [&]() {
                // CAT_NOME and CAT_MEIO_DESCRICAO are trimmed and upper-cased, so " Pizzas Doces "
                // is stored as "PIZZAS DOCES"; CAT_OBS is only trimmed. The name passed to copiar
                // beside the id stays as the legacy row has it.
                QVariantMap v{{"nome", maiusculasAscii(semBrancos(texto(l, "CAT_NOME")))},
                              {"status", inteiro(l, "CAT_STATUS")},
                              {"obs", semBrancos(texto(l, "CAT_OBS"))},
                              {"meiominimo", inteiro(l, "CAT_MEIO_MINIMO")},
                              {"meiomaximo", inteiro(l, "CAT_MEIO_MAXIMO")},
                              {"meionome", maiusculasAscii(semBrancos(texto(l, "CAT_MEIO_DESCRICAO")))}};
                // Each flag that is set overwrites the kind: the last one set wins.
                const std::pair<const char*, const char*> tipos[] = {{"CAT_COMPLEMENTO", "complemento"},
                                                                     {"CAT_COMBO", "combo"},
                                                                     {"CAT_INSUMO", "insumo"},
                                                                     {"CAT_SERVICO", "servico"},
                                                                     {"CAT_PRODUTO", "produtos"}};
                // With CAT_COMPLEMENTO and CAT_PRODUTO both 1, tipo is first complemento and ends
                // as produtos, because insert replaces the value of an existing key; reordering
                // the list would change the outcome. Only exactly 1 counts as set, and with no
                // flag set the map has no tipo key.
                for (const auto& [flag, tipo] : tipos)
                    if (inteiro(l, QLatin1String(flag)) == 1) v.insert("tipo", QLatin1String(tipo));
                return v;
            },
            true);

    if (!detalheExiste(c, QStringLiteral("CATEGORIAS"), QStringLiteral("CATEGORIAS_COMPLEMENTOS"))) return;
    // A complement is offered through a price of its product: the product's first price, active.
    const Copia copiaComplemento{QStringLiteral("CATEGORIAS_COMPLEMENTOS"), QStringLiteral("complementos"),
                                 QStringLiteral("Erro Insert CATEGORIAS_COMPLEMENTOS: ")};
    // COC_COMPLEMENTO is matched with the price's product code, not with the price code as for the
    // ingredients. The order by PRP_CODIGO makes the choice repeatable: of prices 31 and 18, the
    // one with code 18 is taken. A product without a price gives a null PRECOID.
    for (const QSqlRecord& l :
         c.ler(QStringLiteral("SELECT C.*, (SELECT FIRST 1 P.\"ID\" FROM \"PRODUTOS_PRECOS\" P WHERE P.\"PRP_PRODUTO\" "
                              "= C.\"COC_COMPLEMENTO\" "
                              "ORDER BY P.\"PRP_CODIGO\") AS PRECOID FROM \"CATEGORIAS_COMPLEMENTOS\" C")))
        c.copiar(
            copiaComplemento, textoCodigo(l.value(QStringLiteral("ID"))),
            l.value(QStringLiteral("COC_CATEGORIAID")).toString(),
            [&]() {
                return QVariantMap{
                    {"categoriaid", texto(l, "COC_CATEGORIAID")}, {"precoid", texto(l, "PRECOID")}, {"status", 1}};
            },
            false);
}

void zLOCAIS_PRODUCAO(Contexto& c)
{
    if (!c.existeOrigem(QStringLiteral("LOCAIS_PRODUCAO"))) return;
    const Copia copia{QStringLiteral("LOCAIS_PRODUCAO"), QStringLiteral("locais"),
                      QStringLiteral("Erro Insert Produto: ")};
    for (const QSqlRecord& l : c.ler(QStringLiteral("SELECT * FROM \"LOCAIS_PRODUCAO\"")))
        c.copiar(
            copia, textoCodigo(l.value(QStringLiteral("ID"))), l.value(QStringLiteral("LOC_NOME")).toString(),
            [&]() {
                // The legacy table supplies only the name and the code here; the other values are
                // the same for each location. The legacy code is kept as text in codigo, beside
                // the id derived for the row.
                return QVariantMap{{"imovelid", c.empresaDestinoId},
                                   {"nome", texto(l, "LOC_NOME")},
                                   {"largura", 0},
                                   {"comprimento", 0},
                                   {"altura", 0},
                                   {"entrega", 1},
                                   {"locacao", 0},
                                   {"tipo", 1},
                                   {"status", 1},
                                   {"codigo", textoCodigo(l.value(QStringLiteral("LOC_CODIGO")))},
                                   {"descricao", QString()},
                                   {"tarifaid", QString()}};
            },
            true);
}

} // namespace migracao

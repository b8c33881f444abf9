// The money records and the school data of the legacy database.
#include "core/data/funcaoCarimbo.h"
#include "core/text/codigos/funcaoMD5.h"
#include "core/text/formato/funcaoMoeda.h"
#include "core/text/funcaoSoNumeros.h"
#include "sync/migracao/migracaoInterno.h"

namespace migracao {
namespace {

// QSqlRecord::value gives an invalid variant for a column the row lacks, where texto would throw,
// so a missing ID does not raise an Erro here.
QString idDe(const QSqlRecord& l) { return textoCodigo(l.value(QStringLiteral("ID"))); }
// Makes the target id of records known by their legacy code. The same code text gives the same
// hash in every step, so one step can point to another's row without a look-up: the student hash
// of zALUNOS is computed again in zMATRICULAS and zMENSALIDADES.
QString md5(const QString& t) { return gerarMD5(t, 1); }
double dinheiro(double v) { return floatLimitarCasas(2, v); }

// Operation and amount of a net movement: money in (operacao positivo) when the net is 0 or
// more, else money out (operacao negativo) of the opposite amount.
std::pair<int, double> sentido(double liquido, int positivo, int negativo)
{
    // The amount goes through dinheiro before its sign is tested, so the test and the stored
    // amount use the same figure. A net of -20 gives {negativo, 20}: the direction lives in the
    // operation, not in the sign of the amount. A net of exactly 0 counts as money in.
    const double v = dinheiro(liquido);
    return v >= 0 ? std::pair{positivo, v} : std::pair{negativo, -v};
}

// Columns common to the entries built in this unit. The caller adds category, document, dates and
// people, and copiar adds the id and the stamp. The cash register id is the target company's own
// id.
QVariantMap lancamento(const Contexto& c, int operacao, double valor)
{
    return QVariantMap{{"operacao", operacao}, {"valor", valor}, {"caixaid", c.empresaDestinoId}, {"status", 1}};
}

// Adds the mark column to the legacy table on the first run and only logs on later ones. It must
// run before the selection and the UPDATE of the same step, because both name MIGRADOPARA and
// would fail on a table without it.
void criarMarcaMigracao(Contexto& c, const QString& tabela)
{
    const QString campo = tabela + "@MIGRADOPARA";
    if (c.colunaExisteOrigem(tabela, QStringLiteral("MIGRADOPARA"))) {
        c.log("Campo " + campo + QString::fromUtf8(" já está criado..."));
        return;
    }
    c.executarOrigem("ALTER TABLE " + nome(tabela) + " ADD MIGRADOPARA varchar(32)");
    c.log("Campo " + campo + " Criado...");
}

// With "Nunca Migrado..." only the rows not yet migrated into this company: never marked, or
// marked for another one.
QString filtroNuncaMigrado(const Contexto& c, const QString& alias, QVariantList* valores)
{
    // With the option absent or off, the filter is empty and valores stays untouched, so the
    // number of bound values still matches the placeholders in the statement. The callback is
    // tested for presence before it is called.
    if (!c.opcoes.nuncaMigrado || !c.opcoes.nuncaMigrado()) return {};
    valores->append(c.empresaDestinoId);
    // The IS NULL half is needed because in SQL a null compared with <> is not true, so rows never
    // marked would be left out. The alias comes with its dot ("M."), and the leading blank lets
    // the text be appended straight to a FROM clause.
    return " WHERE (" + alias + "MIGRADOPARA IS NULL OR " + alias + "MIGRADOPARA <> ?)";
}

} // namespace

// Two passes into lancamentos: the cash movements as operation 1 or -1, then the closings of
// CAIXA_CONTROLE as operation 3. The second pass is optional and its absence does not undo the
// first.
void zCAIXA(Contexto& c)
{
    if (!c.existeOrigem(QStringLiteral("CAIXA"))) return;
    const Copia copia{QStringLiteral("CAIXA"), QStringLiteral("lancamentos"), QStringLiteral("Erro Insert Caixa: "),
                      true};
    for (const QSqlRecord& l : c.ler(QStringLiteral("SELECT * FROM \"CAIXA\" ORDER BY \"CAIXA_CODIGO\" DESC")))
        c.copiar(
            copia, idDe(l), texto(l, "CAIXA_CONTA"),
            [&]() {
                // Income plus interest received, less cost plus interest paid. An income of 100
                // with 5 of interest gives 105 and so (1, 105); a cost of 40 with 2 of interest
                // gives -42 and so (-1, 42).
                const auto [operacao, valor] = sentido(numero(l, "CAIXA_ENTRADA") + numero(l, "CAIXA_RJUROS") -
                                                           (numero(l, "CAIXA_VCUSTO") + numero(l, "CAIXA_PJUROS")),
                                                       1, -1);
                QVariantMap v = lancamento(c, operacao, valor);
                v.insert("categoria", texto(l, "CAIXA_CONTA"));
                v.insert("parcela", textoCodigo(l.value(QStringLiteral("CAIXA_CODIGO"))));
                v.insert("documento", texto(l, "CAIXA_DOCUMENTO"));
                v.insert("emissao", dataHora(l, "CAIXA_DATA"));
                v.insert("comissao", numero(l, "CAIXA_VCOMISSAO"));
                v.insert("descricao", texto(l, "CAIXA_OBS"));
                v.insert("formadepagamento", texto(l, "CAIXA_FPAGAMENTO"));
                // The people of the movement: a missing association column costs only them.
                try {
                    // Insert replaces an existing key, so when a row has both a supplier and a
                    // customer, the customer stays in pessoaid. Empty ids are skipped so that an
                    // empty customer does not wipe the supplier just set.
                    const QString fornecedor = texto(l, "CAIXA_FORNECEDORID");
                    if (!fornecedor.isEmpty()) v.insert("pessoaid", fornecedor);
                    const QString cliente = texto(l, "CAIXA_CLIENTEID");
                    if (!cliente.isEmpty()) v.insert("pessoaid", cliente);
                    v.insert("funcionarioid", texto(l, "CAIXA_FUNCIONARIOID"));
                } catch (const Erro& e) {
                    // Caught here and not left to copiar, whose guard would drop the whole row.
                    // What was inserted before the throw stays: without CAIXA_CLIENTEID the
                    // supplier is kept, but the employee line is not reached.
                    c.erro("Erro: " + e.texto());
                }
                return v;
            },
            true);

    // Tested only after the movements are copied, so a legacy database without closings still gets
    // its cash entries.
    if (!detalheExiste(c, QStringLiteral("CAIXA"), QStringLiteral("CAIXA_CONTROLE"))) return;
    const Copia fechamento{QStringLiteral("CAIXA_CONTROLE"), QStringLiteral("lancamentos"),
                           QStringLiteral("Erro Insert CAIXA_CONTROLE: ")};
    for (const QSqlRecord& l : c.ler(QStringLiteral("SELECT * FROM \"CAIXA_CONTROLE\"")))
        c.copiar(
            fechamento, idDe(l), texto(l, "CAI_DATAABERTURA"),
            [&]() {
                // A closing is stored as an entry whose amount is the final balance, under
                // operation 3, which sets it apart from the 1 and -1 of the movements. It does not
                // go through sentido, so the balance keeps its own sign.
                QVariantMap v = lancamento(c, 3, dinheiro(numero(l, "CAI_SALDOFINAL")));
                v.insert("categoria", QStringLiteral("FECHAMENTO"));
                v.insert("parcela", QStringLiteral("1"));
                v.insert("documento", textoCodigo(l.value(QStringLiteral("CAI_CODIGO"))));
                v.insert("emissao", dataHora(l, "CAI_DATAABERTURA"));
                v.insert("comissao", 0);
                v.insert("descricao", texto(l, "CAI_OBS"));
                v.insert("formadepagamento", QStringLiteral("DINHEIRO"));
                // Read with textoSeHouver because texto would throw on a missing column and the
                // closing would be lost for the sake of its employee.
                v.insert("funcionarioid", textoSeHouver(l, "CAI_FUNCIONARIOFECHOUID"));
                return v;
            },
            true);
}

// A receivable yields up to two entries: the bill itself as operation 2 with its full total and,
// when something was received, a settlement as operation 1. A bill of 100 with 40 received gives
// an entry of 100 and a settlement of 40; the bill's amount is not reduced.
void zRECEBER(Contexto& c)
{
    if (!c.existeOrigem(QStringLiteral("RECEBER"))) return;
    const Copia copia{QStringLiteral("RECEBER"), QStringLiteral("lancamentos"),
                      QStringLiteral("Erro Insert RECEBER: ")};
    for (const QSqlRecord& l : c.ler(QStringLiteral("SELECT * FROM \"RECEBER\""))) {
        c.copiar(
            copia, idDe(l), texto(l, "REC_CONTA"),
            [&]() {
                QVariantMap v = lancamento(c, 2, dinheiro(numero(l, "REC_VR_TOTAL")));
                v.insert("categoria", texto(l, "REC_CONTA"));
                v.insert("parcela", texto(l, "REC_PARCELA"));
                v.insert("documento", texto(l, "REC_DOCUMENTO"));
                v.insert("emissao", dataHora(l, "REC_DT_EMISSAO"));
                v.insert("vencimento", data(l, "REC_DT_VENCIMENTO"));
                v.insert("comissao", numero(l, "REC_COMISSAO"));
                // The legacy code is kept at the end of the description, so an entry can be traced
                // back to its record. With an empty note and code 17 the text is " #17".
                v.insert("descricao", texto(l, "REC_OBS") + " #" + textoCodigo(l.value(QStringLiteral("REC_CODIGO"))));
                v.insert("formadepagamento", QStringLiteral("RECEBER"));
                v.insert("pessoaid", texto(l, "REC_CLIENTEID"));
                v.insert("funcionarioid", textoSeHouver(l, "REC_FUNCIONARIOID"));
                return v;
            },
            true);
        // Read outside copiar's guard: a missing REC_VR_RECEBIDO throws out of this function
        // instead of costing one row.
        const double recebido = dinheiro(numero(l, "REC_VR_RECEBIDO"));
        // A null amount reads as 0, so an open bill gets no settlement. The settlement is tied to
        // the bill by the same idDe(l) used as its target id, and it is also attempted when copiar
        // found the bill already there, as for a bill paid between two runs.
        if (recebido > 0)
            c.registrarQuitacao(idDe(l), textoSeHouver(l, "REC_CLIENTEID"), 1, recebido,
                                dataHora(l, "REC_DT_RECEBIMENTO"), dataHora(l, "REC_DT_RECEBIMENTO"));
    }
}

// The mirror of zRECEBER with negative operations: -2 for the bill at its full total and -1 for
// what was paid. A bill of 80 with 80 paid gives (-2, 80) and a settlement (-1, 80). Both amounts
// are passed as read, with the direction in the operation.
void zPAGAR(Contexto& c)
{
    if (!c.existeOrigem(QStringLiteral("PAGAR"))) return;
    const Copia copia{QStringLiteral("PAGAR"), QStringLiteral("lancamentos"), QStringLiteral("Erro Insert PAGAR: "),
                      true};
    for (const QSqlRecord& l : c.ler(QStringLiteral("SELECT * FROM \"PAGAR\""))) {
        c.copiar(
            copia, idDe(l), texto(l, "PAG_CONTA"),
            [&]() {
                QVariantMap v = lancamento(c, -2, dinheiro(numero(l, "PAG_VR_TOTAL")));
                v.insert("categoria", texto(l, "PAG_CONTA"));
                v.insert("parcela", texto(l, "PAG_PARCELA"));
                v.insert("documento", texto(l, "PAG_DOCUMENTO"));
                v.insert("emissao", dataHora(l, "PAG_DT_EMISSAO"));
                v.insert("vencimento", data(l, "PAG_DT_VENCIMENTO"));
                v.insert("comissao", 0);
                v.insert("descricao", texto(l, "PAG_OBS") + " #" + textoCodigo(l.value(QStringLiteral("PAG_CODIGO"))));
                v.insert("formadepagamento", QStringLiteral("PAGAR"));
                v.insert("pessoaid", texto(l, "PAG_FORNECEDORID"));
                v.insert("funcionarioid", textoSeHouver(l, "PAG_FUNCIONARIOID"));
                return v;
            },
            true);
        // As with receivables, this is read outside the row's guard, and a null or zero payment
        // leaves the bill open with no settlement.
        const double pago = dinheiro(numero(l, "PAG_VR_PAGO"));
        if (pago > 0)
            c.registrarQuitacao(idDe(l), textoSeHouver(l, "PAG_FORNECEDORID"), -1, pago,
                                dataHora(l, "PAG_DT_PAGAMENTO"), dataHora(l, "PAG_DT_PAGAMENTO"));
    }
}

// Credit sales become single entries with no call to registrarQuitacao, because the credit is
// already netted against the total in the amount.
void zFIADOS(Contexto& c)
{
    if (!c.existeOrigem(QStringLiteral("FIADOS"))) return;
    const Copia copia{QStringLiteral("FIADOS"), QStringLiteral("lancamentos"), QStringLiteral("Erro Insert FIADOS: ")};
    for (const QSqlRecord& l : c.ler(QStringLiteral("SELECT * FROM \"FIADOS\" ORDER BY \"FIA_CODIGO\" DESC")))
        c.copiar(
            copia, idDe(l), texto(l, "FIA_PRODUTO"),
            [&]() {
                // Here the negative side is operation 2, the same as a receivable, not a cash
                // outflow. A total of 50 with a credit of 20 gives -30 and so (2, 30) still owed;
                // a credit of 20 with no total gives (1, 20); equal figures give (1, 0).
                const auto [operacao, valor] = sentido(numero(l, "FIA_VR_CREDITO") - numero(l, "FIA_VR_TOTAL"), 1, 2);
                QVariantMap v = lancamento(c, operacao, valor);
                v.insert("categoria", QStringLiteral("VENDAS A PRAZO"));
                v.insert("parcela", QString());
                v.insert("documento", textoCodigo(l.value(QStringLiteral("FIA_CODIGO"))));
                v.insert("emissao", dataHora(l, "FIA_DATA"));
                v.insert("comissao", 0);
                // Reads as quantity and product in one text: 3 and PAO give "3x PAO".
                v.insert("descricao",
                         textoCodigo(l.value(QStringLiteral("FIA_QUANTIDADE"))) + "x " + texto(l, "FIA_PRODUTO"));
                v.insert("formadepagamento", QStringLiteral("DINHEIRO"));
                // The customer is read with texto, so a table without that column fails the row,
                // while a missing employee column on the next line only leaves the field empty.
                v.insert("pessoaid", texto(l, "FIA_CLIENTEID"));
                v.insert("funcionarioid", textoSeHouver(l, "FIA_FUNCIONARIOID"));
                return v;
            },
            true);
}

// Students become people whose id is the hash of ALU_CODIGO, not their legacy ID. The enrolment
// and monthly fee steps compute the same hash for contratadoid and pessoaid, so changing the key
// here would cut those links.
void zALUNOS(Contexto& c)
{
    if (!c.existeOrigem(QStringLiteral("ALUNOS"))) return;
    const Copia copia{QStringLiteral("ALUNOS"), QStringLiteral("pessoas"), QStringLiteral("Erro Insert ALUNO: ")};
    for (const QSqlRecord& l : c.ler(QStringLiteral("SELECT * FROM \"ALUNOS\""))) {
        const QString aluno = md5(textoCodigo(l.value(QStringLiteral("ALU_CODIGO"))));
        // Used for the log lines. It is read with value() because this runs outside the row's
        // guard, where texto would throw on a missing column and end the step.
        const QString nomeAluno = l.value(QStringLiteral("ALU_NOME")).toString();
        // Handed to copiar as the detail that runs after the person's insert, so an address is not
        // written for a student already there. It catches its own Erro: a failed address is
        // reported and the person stays.
        const auto endereco = [&]() {
            try {
                // The address takes the legacy ID as its own id, while origemid holds the hash
                // that is the person's id. The map is built inside the try because texto throws on
                // a missing column.
                const QVariantMap e{{"id", idDe(l)},
                                    {"origemid", aluno},
                                    {"origemtabela", QStringLiteral("pessoas")},
                                    {"nome", QStringLiteral("PADRAO")},
                                    {"logradouro", texto(l, "ALU_LOGADOURO")},
                                    {"numero", texto(l, "ALU_NUMERO")},
                                    {"complemento", texto(l, "ALU_COMPLEMENTO")},
                                    {"bairro", texto(l, "ALU_BAIRRO")},
                                    {"cep", texto(l, "ALU_CEP")},
                                    {"pais", QStringLiteral("BRASIL")},
                                    {"uf", texto(l, "ALU_UF")},
                                    {"municipio", texto(l, "ALU_CIDADE")},
                                    {"status", 1}};
                QString motivo;
                // An empty result from inserirLinha counts as failure, with the reason in motivo.
                // Throwing it sends a refused insert and a missing column through the same catch.
                if (inserirLinha(c.destino, QStringLiteral("enderecos"), e, &motivo).isEmpty()) throw Erro(motivo);
            } catch (const Erro& e) {
                c.erro("Erro ao migrar endereço do ALUNO: " + nomeAluno + " Detalhes: " + e.texto());
            }
        };
        // The only copy in this unit made with comEmpresa false. The legacy ID is passed as
        // idMostrado because the target id is a hash.
        c.copiar(
            copia, aluno, nomeAluno,
            [&]() {
                return QVariantMap{{"nome", texto(l, "ALU_NOME")},
                                   {"apelido", texto(l, "ALU_NOME")},
                                   {"sexo", texto(l, "ALU_SEXO")},
                                   {"docfin", soNumeros(texto(l, "ALU_CPF"))},
                                   {"docid", texto(l, "ALU_IDENTIDADE")},
                                   {"nascimento", data(l, "ALU_NASCIMENTO")},
                                   {"fone1", texto(l, "ALU_TELEFONE")},
                                   {"fone2", texto(l, "ALU_TELEFONE")},
                                   {"email", texto(l, "ALU_EMAIL")},
                                   {"nomedopai", texto(l, "ALU_NOMEPAI")},
                                   {"nomedamae", texto(l, "ALU_NOMEMAE")},
                                   {"obs", texto(l, "ALU_OBS")},
                                   {"status", 1}};
            },
            false, endereco, idDe(l));
    }
}

// Courses become items of type 4, keyed by the hash of CUR_CODIGO. zMATRICULAS builds servicoid
// from MAT_CURSO in the same way, so both must keep the same key.
void zCURSOS(Contexto& c)
{
    if (!c.existeOrigem(QStringLiteral("CURSOS"))) return;
    const Copia copia{QStringLiteral("CURSOS"), QStringLiteral("itens"), QString()};
    for (const QSqlRecord& l : c.ler(QStringLiteral("SELECT * FROM \"CURSOS\"")))
        c.copiar(
            copia, md5(textoCodigo(l.value(QStringLiteral("CUR_CODIGO")))),
            l.value(QStringLiteral("CUR_NOME")).toString(),
            [&]() {
                return QVariantMap{{"barras", textoCodigo(l.value(QStringLiteral("CUR_CODIGO")))},
                                   {"nome", texto(l, "CUR_NOME")},
                                   {"descricao", texto(l, "CUR_DESCRICAO")},
                                   {"tipo", 4},
                                   {"status", 1}};
            },
            true, {}, idDe(l));
}

// Enrolments become contracts. The order matters: create the mark column, build the filter that
// names it, read the rows, copy each one, then mark it in the legacy table. This step therefore
// writes to the source database too.
void zMATRICULAS(Contexto& c)
{
    if (!c.existeOrigem(QStringLiteral("MATRICULAS"))) return;
    criarMarcaMigracao(c, QStringLiteral("MATRICULAS"));
    QVariantList valores;
    const QString onde = filtroNuncaMigrado(c, QString(), &valores);
    // The whole selection is in memory before the loop, so setting MIGRADOPARA on a row does not
    // disturb the set being walked.
    const QList<QSqlRecord> linhas =
        c.ler("SELECT * FROM \"MATRICULAS\"" + onde + " ORDER BY \"MAT_CODIGO\" DESC", valores);
    if (linhas.isEmpty()) {
        c.log(QString::fromUtf8("Nenhuma MATRÍCULA pendente de migração encontrada..."));
        return;
    }
    const Copia copia{QStringLiteral("MATRICULAS"), QStringLiteral("contratos"),
                      QStringLiteral("Erro Insert Contrato: ")};
    for (const QSqlRecord& l : linhas) {
        const QString codigo = textoCodigo(l.value(QStringLiteral("MAT_CODIGO")));
        // Existia counts as done, not only Inserida: a contract already in the target is marked as
        // well and drops out of the next filtered run for this company.
        const Desfecho d = c.copiar(
            copia, md5(codigo), codigo,
            [&]() {
                // The student and the course are linked by computing their hashes again, without
                // checking that those rows were copied. MAT_ALUNO 12 becomes the text "12" and
                // gives the same id that zALUNOS made from ALU_CODIGO 12.
                return QVariantMap{{"nome", QString::fromUtf8("CONTRATO DE PRESTAÇÃO DE SERVIÇO N°") + codigo},
                                   {"numero", codigo},
                                   {"contratadoid", md5(textoCodigo(l.value(QStringLiteral("MAT_ALUNO"))))},
                                   {"datainicial", data(l, "MAT_DATA_INICIAL")},
                                   {"datafinal", data(l, "MAT_DATA_FINAL")},
                                   {"servicoid", md5(textoCodigo(l.value(QStringLiteral("MAT_CURSO"))))},
                                   {"status", 1}};
            },
            true, {}, idDe(l));
        // A row that failed stays unmarked, so that the next run tries it again.
        if (d != Desfecho::Falhou)
            c.executarOrigem(QStringLiteral("UPDATE \"MATRICULAS\" SET MIGRADOPARA = ? WHERE \"MAT_CODIGO\" = ?"),
                             {c.empresaDestinoId, l.value(QStringLiteral("MAT_CODIGO"))});
    }
}

// Monthly fees become receivable entries (operation 2) tied to contract and student, plus a
// settlement for what was paid, and are then marked like the enrolments. Unlike the other steps
// here, it logs when its table is missing.
void zMENSALIDADES(Contexto& c)
{
    if (!c.existeOrigem(QStringLiteral("MENSALIDADES"))) {
        c.log(QStringLiteral("Não existe a tabela MENSALIDADES!"));
        return;
    }
    criarMarcaMigracao(c, QStringLiteral("MENSALIDADES"));
    QVariantList valores;
    // The alias is required: once zMATRICULAS has run, MATRICULAS also has a MIGRADOPARA column,
    // and in the join below the bare name would be ambiguous.
    const QString onde = filtroNuncaMigrado(c, QStringLiteral("M."), &valores);
    // The student is reached through the enrolment. Because the joins are inner, a fee whose
    // enrolment or student no longer exists is not read, and both other tables must exist in the
    // legacy database for the query to run.
    const QList<QSqlRecord> linhas = c.ler("SELECT M.*, A.\"ALU_CODIGO\" FROM \"MENSALIDADES\" M "
                                           "INNER JOIN \"MATRICULAS\" MT ON MT.\"MAT_CODIGO\" = M.\"MEN_MATRICULA\" "
                                           "INNER JOIN \"ALUNOS\" A ON A.\"ALU_CODIGO\" = MT.\"MAT_ALUNO\"" +
                                               onde + " ORDER BY M.\"MEN_VENCIMENTO\" DESC",
                                           valores);
    if (linhas.isEmpty()) {
        c.log(QString::fromUtf8("Nenhuma mensalidade pendente de migração encontrada..."));
        return;
    }
    const Copia copia{QStringLiteral("MENSALIDADES"), QStringLiteral("lancamentos"),
                      QStringLiteral("Erro Insert MENSALIDADES: ")};
    for (const QSqlRecord& l : linhas) {
        const QString codigo = textoCodigo(l.value(QStringLiteral("MEN_CODIGO")));
        const QString aluno = md5(textoCodigo(l.value(QStringLiteral("ALU_CODIGO"))));
        // The prefix keeps fee ids apart from those of zFINANCEIRO, which hashes its bare code
        // into the same lancamentos table. Without it, fee 7 and financial record 7 would get one
        // id, and the second would be taken as already there.
        const QString mensalidade = md5("mensalidade" + codigo);
        const QString matricula = textoCodigo(l.value(QStringLiteral("MEN_MATRICULA")));
        const Desfecho d = c.copiar(
            copia, mensalidade, codigo + " " + texto(l, "MEN_VENCIMENTO"),
            [&]() {
                QVariantMap v = lancamento(c, 2, dinheiro(numero(l, "MEN_VALOR")));
                v.insert("categoria", QStringLiteral("MENSALIDADES"));
                v.insert("parcela", texto(l, "MEN_PARCELA"));
                v.insert("documento", codigo);
                v.insert("emissao", dataHora(l, "MEN_VENCIMENTO"));
                v.insert("vencimento", data(l, "MEN_VENCIMENTO"));
                v.insert("comissao", 0);
                v.insert("descricao",
                         "Mensalidade " + texto(l, "MEN_PARCELA") + QString::fromUtf8(" da matrícula #") + matricula);
                v.insert("formadepagamento", QStringLiteral("DINHEIRO"));
                // Hashed without a prefix, exactly as zMATRICULAS builds the contract id from
                // MAT_CODIGO.
                v.insert("contratoid", md5(matricula));
                v.insert("pessoaid", aluno);
                // The employee of the entry is whoever ran the migration, as on its settlement.
                v.insert("funcionarioid", c.opcoes.usuarioId);
                return v;
            },
            true);
        // Fee and payment stay separate: a fee of 200 with 150 paid gives an entry of 200 and a
        // settlement of 150 that refers to it by the same prefixed hash.
        const double pago = dinheiro(numero(l, "MEN_VPAGO"));
        if (pago > 0) {
            // Dated when it was paid; the older layouts without that column give the due date.
            QVariant quando =
                l.indexOf(QStringLiteral("MEN_DT_PAGAMENTO")) >= 0 ? dataHora(l, "MEN_DT_PAGAMENTO") : QVariant();
            // Also covers a layout that has the payment column but holds null in it.
            if (quando.isNull()) quando = dataHora(l, "MEN_VENCIMENTO");
            c.registrarQuitacao(mensalidade, aluno, 1, pago, quando, quando);
        }
        // Marked last, so that an exception while reading the payment or its dates leaves the fee
        // pending for the next filtered run.
        if (d != Desfecho::Falhou)
            c.executarOrigem(QStringLiteral("UPDATE \"MENSALIDADES\" SET MIGRADOPARA = ? WHERE \"MEN_CODIGO\" = ?"),
                             {c.empresaDestinoId, l.value(QStringLiteral("MEN_CODIGO"))});
    }
}

// Each record nets credit against debit: credit 120 and debit 0 give (1, 120), credit 0 and debit
// 80 give (-1, 80). The id is the hash of the bare FIN_CODIGO, and nothing is marked in the legacy
// table, so repeated runs rely on copiar's look-up by id.
void zFINANCEIRO(Contexto& c)
{
    if (!c.existeOrigem(QStringLiteral("FINANCEIRO"))) return;
    // Every record, credits included: a record without a debit is money that came in.
    const Copia copia{QStringLiteral("FINANCEIRO"), QStringLiteral("lancamentos"),
                      QStringLiteral("Erro Insert FINANCEIRO: "), true};
    for (const QSqlRecord& l : c.ler(QStringLiteral("SELECT * FROM \"FINANCEIRO\"")))
        c.copiar(
            copia, md5(textoCodigo(l.value(QStringLiteral("FIN_CODIGO")))), texto(l, "FIN_DESCRICAO"),
            [&]() {
                const auto [operacao, valor] = sentido(numero(l, "FIN_CREDITO") - numero(l, "FIN_DEBITO"), 1, -1);
                QVariantMap v = lancamento(c, operacao, valor);
                v.insert("categoria", texto(l, "FIN_NOME"));
                v.insert("documento", texto(l, "FIN_FATURA"));
                v.insert("emissao", dataHora(l, "FIN_DATA"));
                v.insert("descricao", texto(l, "FIN_DESCRICAO"));
                v.insert("formadepagamento", QStringLiteral("DINHEIRO"));
                v.insert("animalid", QString());
                return v;
            },
            true, {}, idDe(l));
}

} // namespace migracao

/*
 * Checks a stored sale, its operation, its products and its recipient against the database and the
 * issuer's settings before an invoice is issued. verificarPrerequisitosNFCe chains the NFC-e
 * checks, stops at the first that fails and ends in funcaoValidarProdutos. For an NF-e,
 * funcaoValidarDestinatario loads the person and leaves the verdict to decidirDestinatario, which
 * itself touches no database connection. The operation and product checks walk the sale's active
 * lines and leave out the ingredient ones. Two functions also write: verificarPrerequisitosNFCe
 * stores the operation on the sale, and funcaoValidarProdutos starts the correction of empty CSTs.
 */
#include "fiscal/documento/prerequisitosEmissao.h"

#include "core/data/funcaoCarimbo.h"
#include "core/data/conexao/funcaoExecutarSQL.h"
#include "core/settings/funcaoConfigINI.h"
#include "core/text/formato/funcaoMoeda.h"
#include "core/text/funcaoSoNumeros.h"
#include "fiscal/cadastros/funcaoObterCodigoMunicipio.h"
#include "fiscal/documento/funcaoValidarProdutos.h"
#include "fiscal/emissor/arquivosEmissor.h"
#include "fiscal/emissor/funcaoIniciarACBRMonitor.h"
#include "registers/itens/funcaoItens.h"

#include <QSqlError>
#include <QSqlQuery>

#include <optional>

namespace {
constexpr int kTipoLinhaInsumo = 3; // ingredient consumption: never on the invoice

// The issuer's file, read once by each check (a check reads several of its keys).
struct Emitente
{
    // Kept as a member so that verificarPrerequisitosNFCe can hand the same file object to
    // pastasEmissor instead of building another.
    ArquivoINI ini{QLatin1String(kArquivoEmitente)};
    // The default is empty and the result is trimmed, so a missing key and one holding only blanks
    // both read as not filled in.
    QString operator()(const char* chave) const { return ini.lerString(QStringLiteral("Emitente"), QLatin1String(chave), {}).trimmed(); }
};

// The CSC is read from the emitter's own ini file, not from the issuer's, so the answer depends on
// the folders passed in.
bool tokenCSCEm(const PastasEmissor& pastas)
{
    const ArquivoINI ini(caminhoIniACBrMonitor(pastas));
    return !ini.lerString(QStringLiteral("NFCe"), QStringLiteral("Token"), {}).trimmed().isEmpty();
}

// erroLeitura: false came from a read that failed, not from the rules (its message stands alone).
bool validarOperacao(const Emitente& emitente, QSqlDatabase db, int interno, const QString& comercioid,
                     const QString& operacaoid, QString* mensagemValidacao, bool* erroLeitura = nullptr);


// The message must not be empty, because ok() takes an empty one as a pass. The id belongs to the
// register that the correction opens and stays empty when there is none.
FalhaPrerequisito falha(const QString& m, FalhaPrerequisito::Correcao c = FalhaPrerequisito::Correcao::Nenhuma,
                        const QString& id = {})
{
    return {m, c, id};
}

// Shared tail of the line queries. It holds two placeholders, the sale and then the line type to
// leave out, so callers bind in that order and put no placeholder in the column list before it.
// COALESCE counts a NULL type as 0; without it the comparison would give NULL and drop the line.
// The text ends in a space so that a further AND or an ORDER BY can be appended.
const QString kLinhasAtivas = QStringLiteral(
    "FROM \"comerciositens\" ci JOIN \"itensprecos\" ip ON ip.\"id\" = ci.\"precoid\" "
    "WHERE ci.\"comercioid\" = ? AND ci.\"status\" = 1 AND COALESCE(ci.\"tipo\", 0) <> ? AND ip.\"status\" = 1 ");
}

bool emitenteCadastrado() { return !Emitente()("CNPJCPF").isEmpty(); }

bool tokenCSCInformado() { return tokenCSCEm(pastasEmissor()); }

// With an issuer in SP, " sp " gives 1, "RJ" gives 0 and an empty state gives 1. The conditional
// applies to the whole "or" expression, and an empty state is settled without reading the issuer's
// file.
int destinoInterno(const QString& ufDestinatario)
{
    const QString destino = ufDestinatario.trimmed().toUpper();
    return destino.isEmpty() || destino == Emitente()("UF").toUpper() ? 1 : 0;
}

// Leaves erroLeitura out, so a caller of this form gets false both for an uncovered line and for a
// failed read, and only the message tells them apart.
bool funcaoValidarOperacao(QSqlDatabase db, int interno, const QString& comercioid, const QString& operacaoid,
                           QString* mensagemValidacao)
{
    return validarOperacao(Emitente(), db, interno, comercioid, operacaoid, mensagemValidacao);
}

namespace {
// Collects the CSOSN or CST codes of the operation's active rules into a set, then looks up each
// line's code in it. It does not stop at the first miss: the message grows with every uncovered
// line. A sale whose query returns no line passes.
bool validarOperacao(const Emitente& emitente, QSqlDatabase db, int interno, const QString& comercioid,
                     const QString& operacaoid, QString* mensagemValidacao, bool* erroLeitura)
{
    QString mensagem;
    if (erroLeitura) *erroLeitura = false;
    // Every exit goes through here, so the caller's message is overwritten on success too, with an
    // empty text. The pointer may be null.
    auto fim = [&](bool r) {
        if (mensagemValidacao) *mensagemValidacao = mensagem;
        return r;
    };
    const QString crt = emitente("CRT");
    if (crt.isEmpty()) {
        mensagem = QStringLiteral("Cadastro do Emitente ainda não foi configurado!\rAcesse o Menu Ferramentas -> Configurações "
                                  "Fiscais -> Cadastro do Emitente");
        return fim(false);
    }
    // A CRT other than 1, 2, 3 or 4 sets neither flag, and then the loop below refuses every line
    // whatever its code.
    const bool porCSOSN = crt == QLatin1String("1") || crt == QLatin1String("2") || crt == QLatin1String("4");
    const bool porCST = crt == QLatin1String("3");
    QSet<QString> codigos;
    QSqlQuery q(db);
    QString erro;
    // Rules are kept apart by destination: one registered only for interno 0 does not cover a sale
    // checked with interno 1.
    if (!executarSQL(q, QStringLiteral("SELECT \"csosn\", \"cst\" FROM \"fiscalregrascfops\" WHERE \"operacaoid\" = ? AND \"status\" = 1 "
                                    "AND \"interno\" = ?"),
                  {operacaoid, interno}, &erro)) {
        mensagem = QStringLiteral("Erro: 54") + erro;
        if (erroLeitura) *erroLeitura = true;
        return fim(false);
    }
    while (q.next()) codigos.insert(q.value(porCST ? 1 : 0).toString().trimmed());
    // The query object can be reused because the rule codes were already copied into the set. The
    // inner joins leave out lines without a product register; funcaoValidarProdutos looks for
    // those on its own.
    if (!executarSQL(q, QStringLiteral("SELECT ip.\"icmscsosn\", ip.\"icmscst\", i.\"nome\" FROM \"comerciositens\" ci "
                                    "JOIN \"itensprecos\" ip ON ip.\"id\" = ci.\"precoid\" JOIN \"itens\" i ON i.\"id\" = ip.\"itemid\" "
                                    "WHERE ci.\"comercioid\" = ? AND ci.\"status\" = 1 AND COALESCE(ci.\"tipo\", 0) <> ? "
                                    "ORDER BY ci.\"datainclusao\""),
                  {comercioid, kTipoLinhaInsumo}, &erro)) {
        mensagem = QStringLiteral("Erro: 54") + erro;
        if (erroLeitura) *erroLeitura = true;
        return fim(false);
    }
    bool ok = true;
    while (q.next()) {
        // Both queries select the CSOSN first and the CST second, so the same index picks the
        // matching column in each; keep the two column lists in that order. With CRT 3 and rules
        // for CST 00 and 60, a line with CST 60 passes and one with CST 40 is reported.
        const QString codigo = q.value(porCST ? 1 : 0).toString().trimmed();
        if ((porCSOSN || porCST) && codigos.contains(codigo)) continue;
        ok = false;
        mensagem += QStringLiteral("Não existem regras de CFOP com %1: #%2 para o item: %3%4 na operação escolhida com o CRT #%5!\r\r")
                        .arg(porCST ? QStringLiteral("CST") : QStringLiteral("CSOSN"), codigo, q.value(2).toString(),
                             interno == 1 ? QStringLiteral(" dentro do estado (1)") : QStringLiteral(" fora do estado (0)"), crt);
    }
    return fim(ok);
}
}

namespace {
// The first line the invoice would carry whose product register is missing: the invoice takes
// every fiscal code from it. Empty when none; nullopt on a database error.
std::optional<QString> linhaSemCadastroDeProduto(QSqlDatabase db, const QString& comercioid, QString* erro)
{
    QSqlQuery q(db);
    // The LEFT JOIN keeps lines whose precoid is NULL or matches no price, and the test on ip.id
    // keeps only those. The lines query in funcaoValidarProdutos uses an inner join and would drop
    // them unseen.
    if (!executarSQL(q, QStringLiteral("SELECT ci.\"descricao\" FROM \"comerciositens\" ci LEFT JOIN \"itensprecos\" ip "
                                    "ON ip.\"id\" = ci.\"precoid\" WHERE ci.\"comercioid\" = ? AND ci.\"status\" = 1 "
                                    "AND ci.\"tipo\" IN (0, 1) AND ip.\"id\" IS NULL ORDER BY ci.\"datainclusao\""),
                     {comercioid}, erro))
        return std::nullopt;
    return q.next() ? q.value(0).toString().trimmed() : QString();
}
}

QString mensagemLinhaSemCadastro(const QString& descricao)
{
    return QStringLiteral("O item \"") + descricao +
           QStringLiteral("\" desta venda não tem cadastro de produto, de onde a nota fiscal tira o NCM, a Origem e o "
                          "CSOSN/CST.\r\rSe for a hospedagem de uma ocupação: informe o \"Item da Nota Fiscal\" na tarifa "
                          "(Hospedagem -> Configuração de Tarifas...) e abra a ocupação de novo, que a linha passa a levar "
                          "esse item. Outro item sem cadastro: troque-o na venda por um item cadastrado.");
}

QString mensagemLinhaDeServico(const QString& descricao)
{
    return QStringLiteral("O item \"") + descricao +
           QStringLiteral("\" desta venda é um serviço (mão de obra), e serviços não vão em NF-e nem em NFC-e, que são notas "
                          "de mercadorias: o serviço vai em uma nota fiscal de serviço (NFS-e) da prefeitura, que este "
                          "sistema não emite.\r\rAs mercadorias desta venda podem sair em NF-e ou NFC-e próprias: deixe "
                          "nesta venda só as mercadorias (lance o serviço em outra venda) e emita a nota delas; a nota do "
                          "serviço, emita-a no sistema da prefeitura.");
}

// Works in two passes, first the lines without a product register and then the fields of those
// that have one. Lines are taken in order of inclusion and the first gap ends the check, so a sale
// with several gaps reveals them one attempt at a time.
FalhaPrerequisito funcaoValidarProdutos(QSqlDatabase db, const QString& comercioid)
{
    QSqlQuery q(db);
    QString erro;
    // Captures erro by reference, so it reports the text of whichever of the three database steps
    // below has just failed.
    auto erroBanco = [&] {
        return falha(QStringLiteral("Erro: #253: ") + erro + QStringLiteral("\r\rPersistindo o erro entre em contato com o suporte."));
    };
    const std::optional<QString> semCadastro = linhaSemCadastroDeProduto(db, comercioid, &erro);
    // nullopt means that the query failed, while an empty text means that no line was found; the
    // two must be tested apart, in this order.
    if (!semCadastro) return erroBanco();
    if (!semCadastro->isEmpty()) return falha(mensagemLinhaSemCadastro(*semCadastro));
    // The item's type comes from a subselect instead of a join, so a price whose item row is gone
    // still yields its line, with a NULL type, and still has its codes checked.
    if (!executarSQL(q, QStringLiteral("SELECT ci.\"descricao\", ip.\"ncm\", ip.\"icmsorigem\", ip.\"icmscsosn\", ip.\"icmscst\", "
                                    "ip.\"itemid\", (SELECT i.\"tipo\" FROM \"itens\" i WHERE i.\"id\" = ip.\"itemid\") ") +
                         kLinhasAtivas + QStringLiteral("ORDER BY ci.\"datainclusao\""),
                  {comercioid, kTipoLinhaInsumo}, &erro))
        return erroBanco();
    while (q.next()) {
        const QString descricao = q.value(0).toString();
        // A NULL column converts to an empty text, so NULL, empty and all-blank fields count alike
        // as missing.
        auto vazio = [&](int i) { return q.value(i).toString().trimmed().isEmpty(); };
        // A service has no NCM to give: it is not goods, and no NF-e or NFC-e carries it.
        if (!q.value(6).isNull() && q.value(6).toInt() == kTipoItemServico && soNumeros(q.value(1).toString()).size() != 8)
            return falha(mensagemLinhaDeServico(descricao));
        // Comes after the service test, so a service with an empty NCM gets the explanation about
        // services instead of being asked for an NCM.
        if (vazio(1))
            return falha(QStringLiteral("Você deve informar o campo NCM no cadastro do produto: ") + descricao,
                         FalhaPrerequisito::Correcao::Item, q.value(5).toString());
        if (vazio(2)) return falha(QStringLiteral("Você deve informar o campo ICMS Origem no cadastro do produto: ") + descricao);
        if (vazio(3)) return falha(QStringLiteral("Você deve informar o campo ICMS CSOSN no cadastro do produto: ") + descricao);
        if (vazio(4)) {
            // Ends the running select before the correction works on the same connection. The
            // description was copied at the top of the loop and is still there for the message.
            q.finish();
            if (corrigirCSTVazioProdutos(db, &erro) < 0) return erroBanco();
            return falha(QStringLiteral("Você deve informar o campo ICMS CST no cadastro do produto: ") + descricao);
        }
    }
    return {};
}

// The query itself selects the offending lines, so the first row is already the failure and no row
// means a pass.
FalhaPrerequisito funcaoValidarBeneficioFiscal(QSqlDatabase db, const QString& comercioid)
{
    QSqlQuery q(db);
    QString erro;
    // A line with CST 40 and a blank cbenef comes back, one with CST 00 or 60 does not. TRIM lets
    // a padded CST match the list. The added conditions hold no placeholder, so the two bound
    // values still fit kLinhasAtivas.
    if (!executarSQL(q, QStringLiteral("SELECT ip.\"itemid\" ") + kLinhasAtivas +
                         QStringLiteral("AND (ip.\"cbenef\" IS NULL OR TRIM(ip.\"cbenef\") = '') "
                                        "AND TRIM(ip.\"icmscst\") IN ('20', '30', '40', '41', '50', '70', '90') "
                                        "ORDER BY ci.\"datainclusao\""),
                  {comercioid, kTipoLinhaInsumo}, &erro))
        return falha(QStringLiteral("Erro: #39: ") + erro + QStringLiteral("\r\rPersistindo o erro entre em contato com o suporte."));
    if (!q.next()) return {};
    return falha(QStringLiteral("Você informou um CST com benefício fiscal, porém você não informou o código no benefício no "
                                "cadastro do produto\r\rAltere o cadastro do produto informando o código ou alterando o CST."),
                 FalhaPrerequisito::Correcao::Item, q.value(0).toString());
}

// The order matters to the operator, who sees only the first message, and to the data, since the
// sale's type is checked before anything is written.
FalhaPrerequisito verificarPrerequisitosNFCe(QSqlDatabase db, const QString& comercioid, const QString& operacaoid)
{
    QSqlQuery q(db);
    QString erro;
    // A failed query and an unknown sale share this exit. erro is empty only in the second case,
    // which then gets its own text.
    if (!executarSQL(q, QStringLiteral("SELECT \"tipo\", \"total\" FROM \"comercios\" WHERE \"id\" = ?"), {comercioid}, &erro) || !q.next())
        return falha(QStringLiteral("Erro 2278: ") + (erro.isEmpty() ? QStringLiteral("negociação não localizada.") : erro));
    const int tipo = q.value(0).toInt();
    const double total = q.value(1).toDouble();
    // The values needed are already copied, so the select is released before the update below uses
    // the same connection.
    q.finish();
    if (tipo != kTipoComercioNFCe) return falha(QStringLiteral("Não permitido neste tipo de negociação."));
    // Stored before the remaining checks run, and nothing here takes it back: if a later check
    // refuses the sale, the chosen operation stays on it.
    if (!atualizarLinha(db, QStringLiteral("comercios"), comercioid, {{"operacaoid", operacaoid}}, &erro))
        return falha(QStringLiteral("Erro 2278: ") + erro);
    QString mensagem;
    const Emitente emitente;
    const PastasEmissor pastas = pastasEmissor(emitente.ini);
    bool erroLeitura = false;
    // The destination is fixed at 1, so an NFC-e is held to the rules for inside the state
    // whatever the consumer's address. A failed read keeps its bare message, without the
    // validation heading.
    if (!validarOperacao(emitente, db, 1, comercioid, operacaoid, &mensagem, &erroLeitura))
        return falha(erroLeitura ? mensagem : QStringLiteral("Problema de Validação:\r\r") + mensagem);
    // A total of exactly 9999.00 still passes. The second test spares a rounded total that the
    // floating-point comparison puts slightly above the ceiling although dinheiroIgual counts the
    // two as equal.
    if (arredondarDinheiro(total) > kLimiteNFCe && !dinheiroIgual(total, kLimiteNFCe))
        return falha(QStringLiteral("NFC-e com valor total superior ao permitido!\r\rPara este valor use a NF-e em vez de NFC-e."));
    // The operation check has already required a CRT, but that is a separate key and can be filled
    // in while this one is still empty.
    if (emitente("CNPJCPF").isEmpty())
        return falha(QStringLiteral("Antes de Emitir Nota Fiscal você deve fazer o Cadastro do Emitente.\r\rMenu Ferramentas -> "
                                    "Configurações Fiscais -> Cadastro do Emitente"));
    // Asked before the CSC because the token is read from the emitter's own ini file; a machine
    // without the program is offered the installer first.
    if (!emissorInstalado(pastas))
        return falha(QStringLiteral("O Emissor Fiscal ainda não está instalado nesse computador.\r\rFaça o Download e Instalação "
                                    "do Emissor Fiscal!"),
                     FalhaPrerequisito::Correcao::Instalador);
    if (!tokenCSCEm(pastas))
        return falha(QStringLiteral("Para emitir o Cupom Fiscal (NFCe) é necessário informar o código CSC.\r\rCaso você não saiba "
                                    "ou não tenha este código, procure a sua contabilidade, que eles irão te informar.\r\rVá Menu "
                                    "Ferramentas -> Configurações Fiscais -> Cadastro do Emitente -> Botão \"Configurações do "
                                    "Emitente\""));
    return funcaoValidarProdutos(db, comercioid);
}

// Three cases are settled in turn: a recipient that does not exist, a model other than 55, and an
// NF-e, where a buyer abroad skips the address checks. comEndereco and cMun start as false and 0,
// so a return that leaves them alone carries no address.
DecisaoDestinatario decidirDestinatario(const DestinatarioNota& d, int modelo, bool entrega, bool exterior)
{
    using C = FalhaPrerequisito::Correcao;
    DecisaoDestinatario r;
    const QString semEndereco = QStringLiteral("Para emitir NFe é necessário cadastrar o endereço completo do cliente.");
    // Without a person an NFC-e simply goes out with no address, while an NF-e is refused. That
    // refusal offers no register to open, as there is no person to correct.
    if (!d.existe) {
        if (modelo == 55) r.falha = falha(semEndereco);
        return r;
    }
    const auto t = [](const QString& v) { return v.trimmed(); };
    // 0 stands for no code, whether the lookup was skipped because a field is blank or found
    // nothing. The later tests treat both alike.
    const int cMun = t(d.uf).isEmpty() || t(d.municipio).isEmpty() ? 0 : obterCodigoMunicipio(d.municipio, d.uf);
    if (modelo != 55) {
        // The consumer's document is what an NFC-e needs; its address goes only when it can go
        // out valid, and must when the goods are delivered.
        const bool completo = t(d.logradouro).size() >= 3 && !t(d.numero).isEmpty() && t(d.bairro).size() >= 3 && cMun != 0;
        if (entrega && !t(d.logradouro).isEmpty() && cMun == 0)
            r.falha = falha(QStringLiteral("O município \"%1\" (UF \"%2\") do endereço de entrega do cliente não está na tabela "
                                           "de municípios do IBGE: a nota sairia sem o código do município (cMun) e a SEFAZ a "
                                           "recusaria.\r\rCorrija o campo Município (ou a UF) no endereço do cadastro do "
                                           "cliente antes de emitir a nota.")
                                .arg(t(d.municipio), t(d.uf)),
                            C::Pessoa, d.pessoaid);
        // An incomplete address is left out without refusing the NFC-e. A street "Rua A" and
        // number "10" with a two-letter district fail the minimum of three characters, so the note
        // goes out with comEndereco false and cMun 0.
        r.comEndereco = r.falha.ok() && completo && !t(d.docfin).isEmpty();
        r.cMun = r.comEndereco ? cMun : 0;
        return r;
    }
    // Reached only by model 55, since the branch above has returned for the others; exterior has
    // no effect on an NFC-e.
    if (exterior) {
        // A buyer abroad has no Brazilian municipality or state to hold the address to.
        r.comEndereco = true;
        // May be 0 even though the address goes out, the one case in which comEndereco does not
        // imply a code.
        r.cMun = cMun;
        return r;
    }
    // Returns r with only the failure filled in, so a refused recipient never carries an address
    // or a code.
    const auto gap = [&](const QString& m) {
        r.falha = falha(m, C::Pessoa, d.pessoaid);
        return r;
    };
    // Joining the five trimmed fields is empty only when all of them are blank. Then one message
    // asks for the whole address instead of naming the fields one at a time.
    if ((t(d.logradouro) + t(d.numero) + t(d.bairro) + t(d.municipio) + t(d.uf)).isEmpty()) return gap(semEndereco);
    if (t(d.docfin).isEmpty()) return gap(QStringLiteral("Não há CPF ou CNPJ no cadastro da pessoa selecionada."));
    if (t(d.municipio).isEmpty()) return gap(QStringLiteral("Não há Município cadastrado no endereço da pessoa selecionada."));
    if (t(d.uf).isEmpty()) return gap(QStringLiteral("Não há UF cadastrado no endereço da pessoa selecionada."));
    // Counted after trimming, so a street of one or two characters, such as "R.", is treated as
    // missing.
    if (t(d.logradouro).size() < 3) return gap(QStringLiteral("Não há logradouro cadastrado no endereço da pessoa selecionada."));
    if (t(d.numero).isEmpty()) return gap(QStringLiteral("Não há numero cadastrado no endereço da pessoa selecionada."));
    if (t(d.bairro).size() < 3) return gap(QStringLiteral("Não há Bairro cadastrado no endereço da pessoa selecionada."));
    // Only indicator 1 demands the state registration; the other values pass without one.
    if (d.indiedest == QLatin1String("1") && t(d.docid).isEmpty())
        return gap(QStringLiteral("Você deve informar a IE (Inscrição Estadual) do Destinatário ou colocá-lo como:\r"
                                  "2=Contribuinte isento de Inscrição no cadastro de Contribuintes do ICMS;\r"
                                  "9=Não Contribuinte, que pode ou não possuir Inscrição Estadual no Cadastr de Contribuintes do "
                                  "ICMS."));
    // Tested before cMun, which is looked up by municipality and state together, so that an
    // invalid state gets its own message and the municipality is not blamed for it.
    if (obterCodigoUF(t(d.uf)) == 0) return gap(QStringLiteral("A UF informada no cadastro do endereço do destinatário não é válida."));
    if (cMun == 0)
        return gap(QStringLiteral("O município \"%1\" (UF \"%2\") do endereço do cliente não está na tabela de municípios do "
                                  "IBGE: a nota sairia sem o código do município do destinatário (cMun) e a SEFAZ a recusaria."
                                  "\r\rCorrija o campo Município (ou a UF) no endereço do cadastro do cliente antes de emitir a nota.")
                       .arg(t(d.municipio), t(d.uf)));
    r.comEndereco = true;
    r.cMun = cMun;
    return r;
}

// Turns the registered person into a DestinatarioNota and asks decidirDestinatario for the
// verdict. The join requires an active address, so a person without one yields no row, existe
// stays false and the answer is the request for a complete address.
FalhaPrerequisito funcaoValidarDestinatario(QSqlDatabase db, const QString& pessoaid)
{
    QSqlQuery q(db);
    QString erro;
    DestinatarioNota d;
    d.pessoaid = pessoaid;
    if (executarSQL(q, QStringLiteral("SELECT p.\"docfin\", p.\"fone1\", e.\"municipio\", e.\"uf\", e.\"logradouro\", e.\"numero\", "
                                      "e.\"bairro\", p.\"indiedest\", p.\"docid\" FROM \"pessoas\" p JOIN \"enderecos\" e "
                                      "ON e.\"origemid\" = p.\"id\" AND e.\"status\" = 1 WHERE p.\"id\" = ? AND p.\"status\" = 1"),
                    {pessoaid}, &erro) &&
        q.next()) {
        const auto t = [&](int i) { return q.value(i).toString(); };
        d.existe = true;
        d.docfin = t(0);
        d.fone1 = t(1);
        d.municipio = t(2);
        d.uf = t(3);
        d.logradouro = t(4);
        d.numero = t(5);
        d.bairro = t(6);
        // A NULL indicator becomes "9", non-contributor, so no state registration is demanded of
        // that person. Other values pass through an integer to match the plain "1" that
        // decidirDestinatario compares with.
        d.indiedest = q.value(7).isNull() ? QStringLiteral("9") : QString::number(q.value(7).toInt());
        d.docid = t(8);
    }
    // The phone is the register's own demand of a person invoiced with an NF-e, asked in its
    // order among the document's; the document itself goes without it.
    if (d.existe && !d.docfin.trimmed().isEmpty() && d.fone1.trimmed().isEmpty())
        return falha(QStringLiteral("Não há Telefone no cadastro da pessoa selecionada."), FalhaPrerequisito::Correcao::Pessoa, pessoaid);
    // Called with exterior at its default of false, so the full Brazilian address is demanded
    // here. Only the failure is used; the address decision is dropped.
    return decidirDestinatario(d, 55).falha;
}

QString mensagemDestinoSemUF()
{
    return QStringLiteral("A operação fiscal escolhida decide o destino da nota pela UF do destinatário, mas o endereço do "
                          "destinatário não tem UF.\r\rInforme a UF no cadastro do cliente.");
}

// A known state settles the matter without a query, since an automatic destination can then be
// decided.
FalhaPrerequisito funcaoValidarDestinoAutomatico(QSqlDatabase db, const QString& operacaoid, const QString& ufDestinatario,
                                                 const QString& pessoaid)
{
    if (!ufDestinatario.trimmed().isEmpty()) return {};
    QSqlQuery q(db);
    QString erro;
    // Only a stored iddest of 0 leads to the refusal. The NULL test is needed because toInt turns
    // NULL into 0 as well, which would make an unset destination look automatic.
    if (!executarSQL(q, QStringLiteral("SELECT \"iddest\" FROM \"fiscaloperacoes\" WHERE \"id\" = ?"), {operacaoid}, &erro) ||
        !q.next() || q.value(0).isNull() || q.value(0).toInt() != 0)
        return {};
    // The person register is offered only when the caller passed a person; without an id there
    // would be nothing to open.
    return falha(mensagemDestinoSemUF(), pessoaid.isEmpty() ? FalhaPrerequisito::Correcao::Nenhuma : FalhaPrerequisito::Correcao::Pessoa,
                 pessoaid);
}

// An empty result also comes back when the query fails, so a caller that must tell the two apart
// has to pass erro and look at it.
QString validarCadastrosProdutos(QSqlDatabase db, QString* erro)
{
    QSqlQuery q(db);
    if (!executarSQL(q, QStringLiteral("SELECT i.\"nome\", ip.\"ncm\" FROM \"itensprecos\" ip JOIN \"itens\" i ON i.\"id\" = ip.\"itemid\" "
                                    "WHERE ip.\"status\" = 1 AND i.\"status\" = 1 ORDER BY i.\"nome\""),
                  {}, erro))
        return {};
    QString texto;
    while (q.next())
        if (q.value(1).toString().trimmed().isEmpty())
            texto += QStringLiteral("Produto: ") + q.value(0).toString() + QStringLiteral(" não tem NCM\r\r\r");
    return texto;
}

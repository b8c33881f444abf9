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
    ArquivoINI ini{QLatin1String(kArquivoEmitente)};
    QString operator()(const char* chave) const { return ini.lerString(QStringLiteral("Emitente"), QLatin1String(chave), {}).trimmed(); }
};

bool tokenCSCEm(const PastasEmissor& pastas)
{
    const ArquivoINI ini(caminhoIniACBrMonitor(pastas));
    return !ini.lerString(QStringLiteral("NFCe"), QStringLiteral("Token"), {}).trimmed().isEmpty();
}

// erroLeitura: false came from a read that failed, not from the rules (its message stands alone).
bool validarOperacao(const Emitente& emitente, QSqlDatabase db, int interno, const QString& comercioid,
                     const QString& operacaoid, QString* mensagemValidacao, bool* erroLeitura = nullptr);


FalhaPrerequisito falha(const QString& m, FalhaPrerequisito::Correcao c = FalhaPrerequisito::Correcao::Nenhuma,
                        const QString& id = {})
{
    return {m, c, id};
}

const QString kLinhasAtivas = QStringLiteral(
    "FROM \"comerciositens\" ci JOIN \"itensprecos\" ip ON ip.\"id\" = ci.\"precoid\" "
    "WHERE ci.\"comercioid\" = ? AND ci.\"status\" = 1 AND COALESCE(ci.\"tipo\", 0) <> ? AND ip.\"status\" = 1 ");
}

bool emitenteCadastrado() { return !Emitente()("CNPJCPF").isEmpty(); }

bool tokenCSCInformado() { return tokenCSCEm(pastasEmissor()); }

int destinoInterno(const QString& ufDestinatario)
{
    const QString destino = ufDestinatario.trimmed().toUpper();
    return destino.isEmpty() || destino == Emitente()("UF").toUpper() ? 1 : 0;
}

bool funcaoValidarOperacao(QSqlDatabase db, int interno, const QString& comercioid, const QString& operacaoid,
                           QString* mensagemValidacao)
{
    return validarOperacao(Emitente(), db, interno, comercioid, operacaoid, mensagemValidacao);
}

namespace {
bool validarOperacao(const Emitente& emitente, QSqlDatabase db, int interno, const QString& comercioid,
                     const QString& operacaoid, QString* mensagemValidacao, bool* erroLeitura)
{
    QString mensagem;
    if (erroLeitura) *erroLeitura = false;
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
    const bool porCSOSN = crt == QLatin1String("1") || crt == QLatin1String("2") || crt == QLatin1String("4");
    const bool porCST = crt == QLatin1String("3");
    QSet<QString> codigos;
    QSqlQuery q(db);
    QString erro;
    if (!executarSQL(q, QStringLiteral("SELECT \"csosn\", \"cst\" FROM \"fiscalregrascfops\" WHERE \"operacaoid\" = ? AND \"status\" = 1 "
                                    "AND \"interno\" = ?"),
                  {operacaoid, interno}, &erro)) {
        mensagem = QStringLiteral("Erro: 54") + erro;
        if (erroLeitura) *erroLeitura = true;
        return fim(false);
    }
    while (q.next()) codigos.insert(q.value(porCST ? 1 : 0).toString().trimmed());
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

FalhaPrerequisito funcaoValidarProdutos(QSqlDatabase db, const QString& comercioid)
{
    QSqlQuery q(db);
    QString erro;
    auto erroBanco = [&] {
        return falha(QStringLiteral("Erro: #253: ") + erro + QStringLiteral("\r\rPersistindo o erro entre em contato com o suporte."));
    };
    const std::optional<QString> semCadastro = linhaSemCadastroDeProduto(db, comercioid, &erro);
    if (!semCadastro) return erroBanco();
    if (!semCadastro->isEmpty()) return falha(mensagemLinhaSemCadastro(*semCadastro));
    if (!executarSQL(q, QStringLiteral("SELECT ci.\"descricao\", ip.\"ncm\", ip.\"icmsorigem\", ip.\"icmscsosn\", ip.\"icmscst\", "
                                    "ip.\"itemid\", (SELECT i.\"tipo\" FROM \"itens\" i WHERE i.\"id\" = ip.\"itemid\") ") +
                         kLinhasAtivas + QStringLiteral("ORDER BY ci.\"datainclusao\""),
                  {comercioid, kTipoLinhaInsumo}, &erro))
        return erroBanco();
    while (q.next()) {
        const QString descricao = q.value(0).toString();
        auto vazio = [&](int i) { return q.value(i).toString().trimmed().isEmpty(); };
        // A service has no NCM to give: it is not goods, and no NF-e or NFC-e carries it.
        if (!q.value(6).isNull() && q.value(6).toInt() == kTipoItemServico && soNumeros(q.value(1).toString()).size() != 8)
            return falha(mensagemLinhaDeServico(descricao));
        if (vazio(1))
            return falha(QStringLiteral("Você deve informar o campo NCM no cadastro do produto: ") + descricao,
                         FalhaPrerequisito::Correcao::Item, q.value(5).toString());
        if (vazio(2)) return falha(QStringLiteral("Você deve informar o campo ICMS Origem no cadastro do produto: ") + descricao);
        if (vazio(3)) return falha(QStringLiteral("Você deve informar o campo ICMS CSOSN no cadastro do produto: ") + descricao);
        if (vazio(4)) {
            q.finish();
            if (corrigirCSTVazioProdutos(db, &erro) < 0) return erroBanco();
            return falha(QStringLiteral("Você deve informar o campo ICMS CST no cadastro do produto: ") + descricao);
        }
    }
    return {};
}

FalhaPrerequisito funcaoValidarBeneficioFiscal(QSqlDatabase db, const QString& comercioid)
{
    QSqlQuery q(db);
    QString erro;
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

FalhaPrerequisito verificarPrerequisitosNFCe(QSqlDatabase db, const QString& comercioid, const QString& operacaoid)
{
    QSqlQuery q(db);
    QString erro;
    if (!executarSQL(q, QStringLiteral("SELECT \"tipo\", \"total\" FROM \"comercios\" WHERE \"id\" = ?"), {comercioid}, &erro) || !q.next())
        return falha(QStringLiteral("Erro 2278: ") + (erro.isEmpty() ? QStringLiteral("negociação não localizada.") : erro));
    const int tipo = q.value(0).toInt();
    const double total = q.value(1).toDouble();
    q.finish();
    if (tipo != kTipoComercioNFCe) return falha(QStringLiteral("Não permitido neste tipo de negociação."));
    if (!atualizarLinha(db, QStringLiteral("comercios"), comercioid, {{"operacaoid", operacaoid}}, &erro))
        return falha(QStringLiteral("Erro 2278: ") + erro);
    QString mensagem;
    const Emitente emitente;
    const PastasEmissor pastas = pastasEmissor(emitente.ini);
    bool erroLeitura = false;
    if (!validarOperacao(emitente, db, 1, comercioid, operacaoid, &mensagem, &erroLeitura))
        return falha(erroLeitura ? mensagem : QStringLiteral("Problema de Validação:\r\r") + mensagem);
    if (arredondarDinheiro(total) > kLimiteNFCe && !dinheiroIgual(total, kLimiteNFCe))
        return falha(QStringLiteral("NFC-e com valor total superior ao permitido!\r\rPara este valor use a NF-e em vez de NFC-e."));
    if (emitente("CNPJCPF").isEmpty())
        return falha(QStringLiteral("Antes de Emitir Nota Fiscal você deve fazer o Cadastro do Emitente.\r\rMenu Ferramentas -> "
                                    "Configurações Fiscais -> Cadastro do Emitente"));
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

FalhaPrerequisito funcaoValidarDestinatario(QSqlDatabase db, const QString& pessoaid)
{
    using C = FalhaPrerequisito::Correcao;
    QSqlQuery q(db);
    QString erro;
    if (!executarSQL(q, QStringLiteral("SELECT p.\"docfin\", p.\"fone1\", e.\"municipio\", e.\"uf\", e.\"logradouro\", e.\"numero\", "
                                    "e.\"bairro\", p.\"indiedest\", p.\"docid\" FROM \"pessoas\" p JOIN \"enderecos\" e "
                                    "ON e.\"origemid\" = p.\"id\" AND e.\"status\" = 1 WHERE p.\"id\" = ? AND p.\"status\" = 1"),
                  {pessoaid}, &erro) || !q.next())
        return falha(QStringLiteral("Para emitir NFe é necessário cadastrar o endereço completo do cliente."));
    auto t = [&](int i) { return q.value(i).toString().trimmed(); };
    const QString uf = t(3), municipio = t(2);
    auto gap = [&](const QString& m) { return falha(m, C::Pessoa, pessoaid); };
    if (t(0).isEmpty()) return gap(QStringLiteral("Não há CPF ou CNPJ no cadastro da pessoa selecionada."));
    if (t(1).isEmpty()) return gap(QStringLiteral("Não há Telefone no cadastro da pessoa selecionada."));
    if (municipio.isEmpty()) return gap(QStringLiteral("Não há Município cadastrado no endereço da pessoa selecionada."));
    if (uf.isEmpty()) return gap(QStringLiteral("Não há UF cadastrado no endereço da pessoa selecionada."));
    if (t(4).isEmpty() || q.value(4).toString().size() < 3)
        return gap(QStringLiteral("Não há logradouro cadastrado no endereço da pessoa selecionada."));
    if (t(5).isEmpty()) return gap(QStringLiteral("Não há numero cadastrado no endereço da pessoa selecionada."));
    if (t(6).isEmpty() || q.value(6).toString().size() < 3)
        return gap(QStringLiteral("Não há Bairro cadastrado no endereço da pessoa selecionada."));
    if (!q.value(7).isNull() && q.value(7).toInt() == 1 && t(8).isEmpty())
        return gap(QStringLiteral("Você deve informar a IE (Inscrição Estadual) do Destinatário ou colocá-lo como:\r"
                                  "2=Contribuinte isento de Inscrição no cadastro de Contribuintes do ICMS;\r"
                                  "9=Não Contribuinte, que pode ou não possuir Inscrição Estadual no Cadastr de Contribuintes do "
                                  "ICMS."));
    if (obterCodigoUF(uf) == 0) return gap(QStringLiteral("A UF informada no cadastro do endereço do destinatário não é válida."));
    if (obterCodigoMunicipio(municipio, uf) == 0)
        return gap(QStringLiteral("O município informado no cadastro do endereço do destinatário não está cadastrado no IBGE ou "
                                  "está com uma UF de outro estado, verifique o cadastro do destinatário."));
    return {};
}

QString mensagemDestinoSemUF()
{
    return QStringLiteral("A operação fiscal escolhida decide o destino da nota pela UF do destinatário, mas o endereço do "
                          "destinatário não tem UF.\r\rInforme a UF no cadastro do cliente.");
}

FalhaPrerequisito funcaoValidarDestinoAutomatico(QSqlDatabase db, const QString& operacaoid, const QString& ufDestinatario,
                                                 const QString& pessoaid)
{
    if (!ufDestinatario.trimmed().isEmpty()) return {};
    QSqlQuery q(db);
    QString erro;
    if (!executarSQL(q, QStringLiteral("SELECT \"iddest\" FROM \"fiscaloperacoes\" WHERE \"id\" = ?"), {operacaoid}, &erro) ||
        !q.next() || q.value(0).isNull() || q.value(0).toInt() != 0)
        return {};
    return falha(mensagemDestinoSemUF(), pessoaid.isEmpty() ? FalhaPrerequisito::Correcao::Nenhuma : FalhaPrerequisito::Correcao::Pessoa,
                 pessoaid);
}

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

#pragma once
// The waiters' pages server on a loopback port over a copy of the model database, with the
// session of a selected company, its page files and a client that keeps its own cookie.
#include "../zambrelFixture.h"
#include "servers/velmora/inicioVelmora.h"
#include "support/pastasTeste.h"

#include <QDir>

// One phone: its own connection and its own cookie.
class Telefone
{
public:
    explicit Telefone(int porta) : m_cliente("127.0.0.1", porta) { m_cliente.set_read_timeout(20, 0); }
    httplib::Result get(const std::string& caminho)
    {
        auto r = m_cliente.Get(caminho.c_str(), cabecalhos());
        guardarCookie(r);
        return r;
    }
    httplib::Result post(const std::string& caminho, const httplib::Params& campos)
    {
        auto r = m_cliente.Post(caminho.c_str(), cabecalhos(), campos);
        guardarCookie(r);
        return r;
    }
    // A form body sent as it is, its fields in their order (Params would sort them by name).
    httplib::Result postFormulario(const std::string& caminho, const std::string& corpo)
    {
        auto r = m_cliente.Post(caminho.c_str(), cabecalhos(), corpo, "application/x-www-form-urlencoded");
        guardarCookie(r);
        return r;
    }
    std::string corpo(const std::string& caminho)
    {
        auto r = get(caminho);
        return r ? r->body : std::string();
    }
    bool entrar(const std::string& login, const std::string& senha)
    {
        auto r = post("/efetuarlogin", {{"login", login}, {"senha", senha}});
        return r && r->body.find("Login Efetuado com Sucesso!") != std::string::npos;
    }
    std::string cookie;

private:
    httplib::Headers cabecalhos() const
    {
        httplib::Headers h;
        if (!cookie.empty()) h.emplace("Cookie", cookie);
        return h;
    }
    void guardarCookie(const httplib::Result& r)
    {
        if (!r || !r->has_header("Set-Cookie")) return;
        const std::string c = r->get_header_value("Set-Cookie");
        cookie = c.substr(0, c.find(';'));
    }
    httplib::Client m_cliente;
};

class VelmoraFixture : public BancoModeloFixture
{
protected:
    void SetUp() override
    {
        BancoModeloFixture::SetUp();
        if (HasFatalFailure()) return;
        usarCustoMinimoSenhaEmTestes(true);
        gravarINIValores("Quorvel",
                         {{"empresaselecionadaid", kEmpresa},
                          {"FirebaseLocalId", kContaId},
                          {"FirebaseLocalUID", kContaUid},
                          {"Firebaseemail", kEmailConta},
                          {"SenhaAdministrador", criptografar("Conta#Forte")}},
                         kArquivoConfigLocal);
        SessaoGlobal.empresaId = kEmpresa;
        SessaoGlobal.empresaNome = QStringLiteral("LOJA TESTE");
        SessaoGlobal.firebaseLocalId = kContaId;
        SessaoGlobal.firebaseLocalUID = kContaUid;
        ASSERT_TRUE(copiarPastaDoBuild(QStringLiteral(QV_PASTA_BINARIOS) + "/movel", caminho("movel/")));
        velmora = std::make_unique<ServidorVelmora>();
        velmora->carregarArquivos();
        QString erro;
        ASSERT_TRUE(velmora->escutar("127.0.0.1", 0, &erro)) << erro.toStdString();
    }
    void TearDown() override
    {
        velmora.reset();
        usarCustoMinimoSenhaEmTestes(false);
        BancoModeloFixture::TearDown();
    }

    QString linha(const QString& tabela, QVariantMap campos)
    {
        QString erro;
        const QString id = inserirLinha(banco(), tabela, campos, &erro);
        EXPECT_FALSE(id.isEmpty()) << tabela.toStdString() << ": " << erro.toStdString();
        return id;
    }
    QString pessoa(const QString& nome, const QString& email, const QString& senha, const QString& docfin = {}, int status = 1)
    {
        return linha("pessoas", {{"nome", nome}, {"email", email}, {"senha", gerarHashSenha(senha)}, {"docfin", docfin}, {"status", status},
                                 {"empresaid", kEmpresa}});
    }
    QString categoria(const QString& nome, int meiominimo = 0, const QString& obs = {}, int ordem = 1)
    {
        return linha("categorias", {{"empresaid", kEmpresa}, {"tipo", "produtos"}, {"nome", nome}, {"status", 1}, {"meiominimo", meiominimo},
                                    {"meiomaximo", meiominimo}, {"obs", obs}, {"ordem", ordem}});
    }
    QString item(const QString& categoriaId, const QString& nome, int tipo = 0)
    {
        return linha("itens", {{"empresaid", kEmpresa}, {"categoriaid", categoriaId}, {"nome", nome}, {"tipo", tipo}, {"status", 1}});
    }
    QString preco(const QString& itemId, const QString& nome, double venda)
    {
        return linha("itensprecos", {{"itemid", itemId}, {"nome", nome}, {"venda", venda}, {"compra", venda / 3}, {"status", 1}});
    }
    // A person of the staff: one of the phones' rights (the waiters' pages are staff's) that no
    // page of this server asks.
    QString funcionario(const QString& nome, const QString& email, const QString& senha, const QString& docfin = {})
    {
        const QString id = pessoa(nome, email, senha, docfin);
        EXPECT_TRUE(gravarPermissao(id, "Cancelar Negociação", true));
        return id;
    }
    // A phone of a waiter holding the right to send orders, logged in.
    std::unique_ptr<Telefone> garcom()
    {
        const QString id = pessoa("JOAO GARCOM", "garcom@loja.com", "mesa123");
        EXPECT_TRUE(gravarPermissao(id, "Enviar Pedido do Móvel", true));
        auto t = telefone();
        EXPECT_TRUE(t->entrar("garcom@loja.com", "mesa123"));
        return t;
    }
    std::unique_ptr<Telefone> telefone() { return std::make_unique<Telefone>(velmora->porta()); }

    std::unique_ptr<ServidorVelmora> velmora;
};

inline bool contem(const std::string& texto, const std::string& parte) { return texto.find(parte) != std::string::npos; }

// The session's form token as a page carries it; empty when the page has no form.
inline std::string tokenDaPagina(const std::string& pagina)
{
    const std::string marca = "name=\"token\" value=\"";
    const size_t i = pagina.find(marca);
    if (i == std::string::npos) return {};
    const size_t inicio = i + marca.size();
    return pagina.substr(inicio, pagina.find('"', inicio) - inicio);
}

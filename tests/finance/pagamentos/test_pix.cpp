#include "finance/pagamentos/funcaoPix.h"

#include <QMap>

#include <gtest/gtest.h>

namespace {
// The text read back field by field, as a payer's app reads it: "26.01" for a field inside the
// account, "63" for the CRC. Fails the test on a length that runs past the text.
QMap<QString, QString> decodificar(const QString& texto)
{
    QMap<QString, QString> campos;
    const auto ler = [&campos](const QString& t, const QString& prefixo, auto& self) -> void {
        int i = 0;
        while (i < t.size()) {
            ASSERT_LE(i + 4, t.size()) << t.toStdString();
            const QString id = t.mid(i, 2);
            bool ok = false;
            const int n = t.mid(i + 2, 2).toInt(&ok);
            ASSERT_TRUE(ok) << t.toStdString();
            ASSERT_LE(i + 4 + n, t.size()) << t.toStdString();
            const QString valor = t.mid(i + 4, n);
            campos.insert(prefixo + id, valor);
            if (prefixo.isEmpty() && (id == "26" || id == "62")) self(valor, id + ".", self);
            i += 4 + n;
        }
    };
    ler(texto, QString(), ler);
    return campos;
}

// The CRC field closes the text and covers everything before it, its own id and length too.
void conferirCRC(const QString& texto)
{
    ASSERT_GE(texto.size(), 8);
    EXPECT_EQ(texto.mid(texto.size() - 8, 4), "6304");
    const QString esperado =
        QStringLiteral("%1").arg(crc16Pix(texto.left(texto.size() - 4).toLatin1()), 4, 16, QLatin1Char('0')).toUpper();
    EXPECT_EQ(texto.right(4), esperado);
}
}

TEST(Pix, CRCDaNorma)
{
    EXPECT_EQ(crc16Pix("123456789"), 0x29B1);
    // The central bank's published example of a static code.
    const QString exemplo = "00020126580014br.gov.bcb.pix0136123e4567-e12b-12d1-a456-4266554400005204000053039865802BR"
                            "5913Fulano de Tal6008BRASILIA62070503***63041D3D";
    conferirCRC(exemplo);
    EXPECT_EQ(payloadPix("123e4567-e12b-12d1-a456-426655440000", "Fulano de Tal", "BRASILIA", 0, QString()), exemplo);
}

// Every kind of key, amounts with and without cents, accented names and cities: the text
// decodes into its fields with a right CRC, and each field holds what the payer must see.
TEST(Pix, PayloadDecodificado)
{
    struct Caso
    {
        const char* chave;
        const char* chaveGravada;
        double valor;
        const char* valorTexto; // nullptr: no amount field
        const char* nome;
        const char* nomeGravado;
        const char* cidade;
        const char* cidadeGravada;
    };
    const Caso casos[] = {
        {" Loja.Exemplo@Email.com.BR ", "loja.exemplo@email.com.br", 80, "80.00", "Padaria São João", "Padaria Sao Joao",
         "São Paulo", "Sao Paulo"},
        {"(11) 98765-4321", "+5511987654321", 80.5, "80.50", "Açougue & Cia", "Acougue & Cia", "Maceió", "Maceio"},
        {"+55 11 98765-4321", "+5511987654321", 0.1 + 0.2, "0.30", "Lanchonete", "Lanchonete", "Natal", "Natal"},
        {"123.456.789-09", "12345678909", 1234.567, "1234.57", "José", "Jose", "Goiânia", "Goiania"},
        {"11.222.333/0001-81", "11222333000181", 7, "7.00", "Loja", "Loja", "Belém", "Belem"},
        {"9F1C2B3A-4D5E-4F60-8A7B-1C2D3E4F5A6B", "9f1c2b3a-4d5e-4f60-8a7b-1c2d3e4f5a6b", 0, nullptr,
         "Restaurante e Pizzaria Tropical do Norte", "Restaurante e Pizzaria Tr", "São José dos Campos", "Sao Jose dos Ca"},
        // Characters a bank app may not read are left out; blanks do not pile up.
        {"loja@x.com", "loja@x.com", 5, "5.00", "Bar  Nº 1 ✓", "Bar No 1", "Ilhéus", "Ilheus"},
        // Accents are folded, never the letter dropped with them.
        {"loja@x.com", "loja@x.com", 5, "5.00", "Ýara Ångela Çafé", "Yara Angela Cafe", "Ñuñoa", "Nunoa"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.chave);
        QString erro;
        const QString texto = payloadPix({c.chave, c.nome, c.cidade, QString()},
                                         {c.valor, "ab-12c", "0123456789abcdef0123456789abcdef"}, &erro);
        ASSERT_FALSE(texto.isEmpty()) << erro.toStdString();
        for (const QChar ch : texto) ASSERT_TRUE(ch.unicode() >= 0x20 && ch.unicode() <= 0x7E) << texto.toStdString();
        conferirCRC(texto);
        const QMap<QString, QString> f = decodificar(texto);
        EXPECT_EQ(f.value("00"), "01");
        EXPECT_TRUE(texto.startsWith("000201"));
        EXPECT_EQ(f.value("26.00"), "br.gov.bcb.pix");
        EXPECT_EQ(f.value("26.01"), c.chaveGravada);
        EXPECT_LE(f.value("26").size(), 99);
        EXPECT_EQ(f.value("52"), "0000");
        EXPECT_EQ(f.value("53"), "986");
        EXPECT_EQ(f.contains("54"), c.valorTexto != nullptr);
        if (c.valorTexto) EXPECT_EQ(f.value("54"), c.valorTexto);
        EXPECT_EQ(f.value("58"), "BR");
        EXPECT_EQ(f.value("59"), c.nomeGravado);
        EXPECT_EQ(f.value("60"), c.cidadeGravada);
        EXPECT_EQ(f.value("62.05"), "ab12c");
        EXPECT_EQ(f.lastKey(), "63");
    }
}

// The free text of the account is cut to what the key leaves of the account's 99 characters;
// no transaction id gives "***"; a postal code of 8 digits goes in.
TEST(Pix, CamposOpcionais)
{
    const QString info = QString(40, 'x');
    const QString chaveLonga = QString(60, 'a') + "@loja.com"; // 69 characters
    const QMap<QString, QString> curta = decodificar(payloadPix({"loja@x.com", "LOJA", "NATAL", "59000-000"}, {10, "", info}));
    EXPECT_EQ(curta.value("26.02"), info);
    EXPECT_EQ(curta.value("62.05"), "***");
    EXPECT_EQ(curta.value("61"), "59000000");
    const QMap<QString, QString> longa = decodificar(payloadPix({chaveLonga, "LOJA", "NATAL", "590"}, {10, "A1", info}));
    EXPECT_EQ(longa.value("26.01"), chaveLonga);
    EXPECT_EQ(longa.value("26.02"), "xxxx");
    EXPECT_EQ(longa.value("26").size(), 99);
    EXPECT_FALSE(longa.contains("61"));
}

TEST(Pix, RecusasComMotivo)
{
    struct Caso
    {
        RecebedorPix r;
        double valor;
        const char* motivo;
    };
    const Caso casos[] = {
        {{"  ", "LOJA", "NATAL", {}}, 10, "não está configurada"},
        {{QString(80, 'a') + "@x.com", "LOJA", "NATAL", {}}, 10, "não é válida"},
        {{"loja@x.com", "✓", "NATAL", {}}, 10, "nome e a cidade"}, // nothing a bank app reads
        {{"loja@x.com", "LOJA", "", {}}, 10, "nome e a cidade"},
        {{"loja@x.com", "LOJA", "NATAL", {}}, -1, "Valor inválido"},
        {{"loja@x.com", "LOJA", "NATAL", {}}, 1e13, "Valor inválido"},
        {{"123.456.789-00", "LOJA", "NATAL", {}}, 10, "dígitos verificadores do CPF"},
        {{"12345678900", "LOJA", "NATAL", {}}, 10, "dígitos verificadores do CPF"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.motivo);
        QString erro;
        EXPECT_TRUE(payloadPix(c.r, {c.valor, "A", {}}, &erro).isEmpty());
        EXPECT_TRUE(erro.contains(QString::fromUtf8(c.motivo))) << erro.toStdString();
    }
}

// What a typed key is and how it is stored. The marks decide between a phone and a document;
// eleven bare digits that are a valid CPF and a plausible mobile are left for the user to tell;
// a document with wrong check digits is refused, never taken for a phone.
TEST(Pix, ChaveDigitada)
{
    using T = TipoChavePix;
    const struct
    {
        const char* digitada;
        TipoChavePix tipo;
        const char* guardada;
    } casos[] = {
        {"(11) 97812-8657", T::Telefone, "+5511978128657"}, // its digits are also a valid CPF
        {"11 97812-8657", T::Telefone, "+5511978128657"},
        {"+55 11 97812-8657", T::Telefone, "+5511978128657"},
        {"(11) 3333-4444", T::Telefone, "+551133334444"},
        {"1133334444", T::Telefone, "+551133334444"},
        {"11978128650", T::Telefone, "+5511978128650"}, // a mobile whose digits are no CPF
        {"11978128657", T::CPFouTelefone, "11978128657"},
        // eleven bare digits are a phone only under an area code that exists
        {"39957591071", T::Invalida, ""},        // no DDD 39: a CPF with a wrong check digit
        {"20912345678", T::Invalida, ""},        // no DDD 20
        {"21912345678", T::Telefone, "+5521912345678"},
        {"99912345678", T::Telefone, "+5599912345678"},
        {"23912345627", T::CPF, "23912345627"},  // a valid CPF under no DDD: no question
        {"10912345667", T::CPF, "10912345667"},
        {"21912345692", T::CPFouTelefone, "21912345692"},
        {"119.781.286-57", T::CPF, "11978128657"},
        {"11144477735", T::CPF, "11144477735"},
        {"11222333000181", T::CNPJ, "11222333000181"},
        {"11.222.333/0001-81", T::CNPJ, "11222333000181"},
        {"12345678900", T::Invalida, ""},
        {"123.456.789-00", T::Invalida, ""},
        {"11222333000182", T::Invalida, ""},
        // An alphanumeric CNPJ: its 14 characters, letters in capitals, mask or none.
        {"12.ABC.345/01DE-35", T::CNPJ, "12ABC34501DE35"},
        {"12.abc.345/01de-35", T::CNPJ, "12ABC34501DE35"},
        {"12ABC34501DE35", T::CNPJ, "12ABC34501DE35"},
        {"12.ABC.345/01DE-36", T::Invalida, ""},
        {"(11) 123", T::Invalida, ""},
        {" Loja@X.com ", T::Email, "loja@x.com"},
        {"9F1C2B3A-4D5E-4F60-8A7B-1C2D3E4F5A6B", T::Aleatoria, "9f1c2b3a-4d5e-4f60-8a7b-1c2d3e4f5a6b"},
        {"  ", T::Vazia, ""},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.digitada);
        const ChavePixDigitada k = lerChavePixDigitada(c.digitada);
        EXPECT_EQ(k.tipo, c.tipo);
        if (c.tipo == T::Invalida) EXPECT_FALSE(k.mensagem.isEmpty());
        else EXPECT_EQ(k.chave, c.guardada);
    }
    // Stored, eleven bare digits are the CPF (a phone is stored with "+55"), shown masked so
    // that the box reads back as the same kind.
    EXPECT_EQ(normalizarChavePix("11978128657"), "11978128657");
    EXPECT_EQ(chavePixParaExibir("11978128657"), "119.781.286-57");
    EXPECT_EQ(lerChavePixDigitada(chavePixParaExibir("11978128657")).tipo, T::CPF);
    EXPECT_EQ(chavePixParaExibir("+5511978128657"), "+5511978128657");
    EXPECT_EQ(lerChavePixDigitada(chavePixParaExibir("+5511978128657")).tipo, T::Telefone);
    // It goes into the account field 26.01 as stored, like a numeric CNPJ, and shows masked.
    EXPECT_TRUE(payloadPix({"12.ABC.345/01DE-35", "LOJA", "NATAL", {}}, {10, "A1", {}}).contains("011412ABC34501DE35"));
    EXPECT_EQ(chavePixParaExibir("12ABC34501DE35"), "12.ABC.345/01DE-35");
    // The transaction id is folded too.
    const QString texto = payloadPix({"loja@x.com", "LOJA", "NATAL", {}}, {10, "Ação-1", {}});
    EXPECT_TRUE(texto.contains("0505Acao1")) << texto.toStdString();
}

// A QR symbol's size and its three finder patterns (a dark 7x7 frame at three corners).
TEST(Pix, QRCodeDoPayload)
{
    const QString texto = payloadPix("loja@x.com", "LOJA", "NATAL", 12.34, "ABCDE");
    const MatrizQR m = codificarQRCode(texto);
    ASSERT_FALSE(m.vazia());
    EXPECT_GE(m.lado, 21);
    EXPECT_EQ((m.lado - 17) % 4, 0);
    for (auto [x0, y0] : {std::pair{0, 0}, std::pair{m.lado - 7, 0}, std::pair{0, m.lado - 7}}) {
        for (int i = 0; i < 7; ++i) {
            EXPECT_TRUE(m.escuro(x0 + i, y0));
            EXPECT_TRUE(m.escuro(x0 + i, y0 + 6));
            EXPECT_TRUE(m.escuro(x0, y0 + i));
        }
        EXPECT_FALSE(m.escuro(x0 + 1, y0 + 1));
        EXPECT_TRUE(m.escuro(x0 + 3, y0 + 3));
    }
    QString erro;
    EXPECT_TRUE(codificarQRCode(QString(), &erro).vazia());
    EXPECT_FALSE(erro.isEmpty());
}

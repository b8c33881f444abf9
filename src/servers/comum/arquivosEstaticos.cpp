#include "servers/comum/arquivosEstaticos.h"

#include "platform/pastaPrograma.h"

#include <QFile>
#include <QStringDecoder>

#include <stdexcept>

QByteArray lerArquivoEstatico(const QString& caminho, LeitorArquivo leitor)
{
    QFile f(caminho);
    if (!f.open(QIODevice::ReadOnly))
        throw std::runtime_error(("Arquivo não encontrado: " + caminho + " (" + f.errorString() + ")").toStdString());
    QByteArray dados = f.readAll();
    if (leitor == LeitorArquivo::Utf8) return dados;
    if (dados.startsWith("\xEF\xBB\xBF")) return dados.mid(3);
    const bool le = dados.startsWith("\xFF\xFE"), be = dados.startsWith("\xFE\xFF");
    if (!le && !be) return dados;
    QStringDecoder d(le ? QStringConverter::Utf16LE : QStringConverter::Utf16BE);
    const QString texto = d.decode(dados.mid(2));
    return texto.toUtf8();
}

RotaHttp rotaArquivo(const QString& relativoPrograma, const char* tipo, LeitorArquivo leitor)
{
    return [relativoPrograma, tipo, leitor](const httplib::Request&, httplib::Response& res) {
        responderTexto(res, lerArquivoEstatico(caminhoPrograma(relativoPrograma), leitor), tipo);
    };
}

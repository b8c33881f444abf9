#pragma once
#include <QObject>
#include <QString>

#include <memory>

class QFile;
class QNetworkAccessManager;
class QNetworkReply;

// The delivery platform's integrator, a separate program that Zambrel only downloads and
// starts ("Pedidos iFood..."). It is started only when its SHA-256 digest equals the one
// configured in config-local.ini [Nuvem] DorvistaSHA256 (64 hexadecimal digits), and that is
// checked at every start, not only after a download: a file replaced beside the program is
// refused as well. Without a configured digest nothing is started.
//
// Files beside the program: "Dorvista" (installed) and "Dorvista_baixando" (download in
// progress, removed when a download fails or is refused).

QString arquivoDorvista();
QString arquivoDorvistaBaixando();
// [Nuvem] UrlDownloadDorvista; default: the maker's site + "download/Dorvista".
QString urlDownloadDorvista();
QString sha256EsperadoDorvista();

// The file's SHA-256 as 64 lower-case hexadecimal digits; empty when it cannot be read.
QString sha256Arquivo(const QString& caminho);
// Whether the file's digest is the configured one. False with the reason for the user.
bool conferirDorvista(const QString& caminho, QString* erro = nullptr);

// The downloaded file, once checked, becomes the installed program (executable by its owner);
// a refused download is deleted. False with the reason for the user.
bool instalarDorvistaBaixado(QString* erro = nullptr);
// Starts the installed program after checking it. False with the reason for the user.
bool iniciarDorvista(QString* erro = nullptr);

// One download into a file, on the thread that owns the object (the window's), written as it
// arrives. concluido(true) once the whole body arrived with status 200; on any failure the
// partial file is removed and concluido(false, reason).
class BaixadorArquivo : public QObject
{
    Q_OBJECT
public:
    explicit BaixadorArquivo(QObject* parent = nullptr);
    ~BaixadorArquivo() override;
    void baixar(const QString& url, const QString& destino);
    bool baixando() const { return m_resposta != nullptr; }
    // Stops a download in progress; its partial file is removed.
    void cancelar();

signals:
    void progresso(qint64 recebidos, qint64 total);
    void concluido(bool ok, const QString& erro);

private:
    void terminar(bool ok, const QString& erro);

    QNetworkAccessManager* m_rede = nullptr;
    QNetworkReply* m_resposta = nullptr;
    std::unique_ptr<QFile> m_arquivo;
    bool m_falhaEscrita = false;
};

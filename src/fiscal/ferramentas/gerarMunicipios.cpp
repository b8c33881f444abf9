// Builds municipios.db from the committed list (UTF-8, TAB separated: state code, municipality
// code, official name; one heading line), with the names normalised as the look-up normalises
// what the user typed. Usage: qv_gerar_municipios <list> <database>
#include "fiscal/cadastros/funcaoObterCodigoMunicipio.h"

#include <QCoreApplication>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "uso: %s <lista> <banco>\n", argv[0]);
        return 2;
    }
    QFile lista(QString::fromLocal8Bit(argv[1]));
    if (!lista.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "não foi possível ler %s\n", argv[1]);
        return 1;
    }
    const QString destino = QString::fromLocal8Bit(argv[2]);
    const QString aparte = destino + QStringLiteral(".novo");
    QFile::remove(aparte);
    int linhas = 0;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("gerar"));
        db.setDatabaseName(aparte);
        if (!db.open()) return 1;
        QSqlQuery q(db);
        bool ok = q.exec(QStringLiteral("CREATE TABLE \"municipios\" (\"ufcodigo\" integer NOT NULL, \"municipiocodigo\" "
                                        "integer PRIMARY KEY, \"municipionome\" text NOT NULL, \"municipionomef\" text NOT NULL)")) &&
                  q.exec(QStringLiteral("CREATE INDEX \"idx_municipios_municipionomef\" ON \"municipios\" (\"ufcodigo\", "
                                        "\"municipionomef\")"));
        ok = ok && db.transaction();
        q.prepare(QStringLiteral("INSERT INTO \"municipios\" VALUES (?, ?, ?, ?)"));
        bool cabecalho = true;
        for (const QByteArray& bruta : lista.readAll().split('\n')) {
            const QString l = QString::fromUtf8(bruta).trimmed();
            if (l.isEmpty()) continue;
            if (cabecalho) {
                cabecalho = false;
                continue;
            }
            const QStringList c = l.split(QLatin1Char('\t'));
            if (c.size() != 3) {
                std::fprintf(stderr, "linha inválida: %s\n", bruta.constData());
                return 1;
            }
            q.addBindValue(c[0].toInt());
            q.addBindValue(c[1].toInt());
            q.addBindValue(c[2]);
            q.addBindValue(normalizarNomeMunicipio(c[2]));
            ok = ok && q.exec();
            ++linhas;
        }
        ok = ok && db.commit();
        if (!ok) {
            std::fprintf(stderr, "%s\n", qPrintable(q.lastError().text()));
            return 1;
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("gerar"));
    QFile::remove(destino);
    if (!QFile::rename(aparte, destino)) return 1;
    std::printf("%d municípios\n", linhas);
    return 0;
}

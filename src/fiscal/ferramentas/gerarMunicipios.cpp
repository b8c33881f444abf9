// Builds municipios.db from the committed list (UTF-8, TAB separated: state code, municipality
// code, official name; one heading line), with the names normalised as the look-up normalises
// what the user typed. Usage: qv_gerar_municipios <list> <database>
#include "core/data/conexao/uBanco.h"
#include "fiscal/cadastros/funcaoObterCodigoMunicipio.h"

#include <QCoreApplication>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

#include <cstdio>

// Fills a side file and swaps it in only once the rows are committed, so a malformed list leaves
// an existing database as it was. Exits with 2 on a wrong argument count, 1 on a failure and 0 on
// success.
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
    // An interrupted run can leave this file behind, and CREATE TABLE would then fail on the
    // tables it already holds.
    QFile::remove(aparte);
    int linhas = 0;
    {
        // The inner block exists for the lifetimes: db and q must be destroyed before
        // removeDatabase below, since Qt expects no open query or copy of a connection when its
        // name is removed.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("gerar"));
        db.setDatabaseName(aparte);
        if (!db.open()) return 1;
        QSqlQuery q(db);
        bool ok = q.exec(QStringLiteral("CREATE TABLE \"municipios\" (\"ufcodigo\" integer NOT NULL, \"municipiocodigo\" "
                                        "integer PRIMARY KEY, \"municipionome\" text NOT NULL, \"municipionomef\" text NOT NULL)")) &&
                  q.exec(QStringLiteral("CREATE INDEX \"idx_municipios_municipionomef\" ON \"municipios\" (\"ufcodigo\", "
                                        "\"municipionomef\")"));
        // The file is new and this tool's alone: written once, all or nothing.
        QString erro;
        // The body cannot be repeated as it stands: readAll leaves the list at its end and linhas
        // keeps its count, so a second attempt would store nothing and still report the rows of
        // the first.
        ok = ok && Transacao{.tentativas = 1}.executar(
                       db,
                       [&](QSqlDatabase&, QString* e) {
                           q.prepare(QStringLiteral("INSERT INTO \"municipios\" VALUES (?, ?, ?, ?)"));
                           bool cabecalho = true;
                           for (const QByteArray& bruta : lista.readAll().split('\n')) {
                               // Trimming drops the carriage return of a CRLF list. It also drops
                               // a trailing TAB, so "1<TAB>23<TAB>" with no name splits into two
                               // fields and is refused below.
                               const QString l = QString::fromUtf8(bruta).trimmed();
                               if (l.isEmpty()) continue;
                               // The first line that is not blank is taken as the heading,
                               // whatever it holds.
                               if (cabecalho) {
                                   cabecalho = false;
                                   continue;
                               }
                               const QStringList c = l.split(QLatin1Char('\t'));
                               if (c.size() != 3) {
                                   *e = QStringLiteral("linha inválida: ") + QString::fromUtf8(bruta);
                                   return false;
                               }
                               // The INSERT names no columns, so the values must be bound in the
                               // order of CREATE TABLE.
                               q.addBindValue(c[0].toInt());
                               q.addBindValue(c[1].toInt());
                               q.addBindValue(c[2]);
                               q.addBindValue(normalizarNomeMunicipio(c[2]));
                               if (!q.exec()) {
                                   *e = q.lastError().text();
                                   return false;
                               }
                               ++linhas;
                           }
                           return true;
                       },
                       &erro);
        if (!ok) {
            // erro stays empty when CREATE TABLE or CREATE INDEX failed, because the transaction
            // was then skipped; the reason is still in q.
            std::fprintf(stderr, "%s\n", qPrintable(erro.isEmpty() ? q.lastError().text() : erro));
            return 1;
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("gerar"));
    // QFile::rename does not overwrite, so the old database has to go first. The connection is
    // closed by now, which lets the side file be renamed on Windows too.
    QFile::remove(destino);
    if (!QFile::rename(aparte, destino)) return 1;
    std::printf("%d municípios\n", linhas);
    return 0;
}

#include "core/mensagens.h"

#include "core/session/uVariaveisGlobais.h"

#include <QTextStream>

#include <atomic>
#include <cstdio>

namespace {
class MensagensConsole final : public Mensagens
{
public:
    void escrever(const char* tipo, const QString& t)
    {
        std::fprintf(stderr, "[%s] %s\n", tipo, qUtf8Printable(t));
    }
    void informar(const QString& t) override { escrever("info", t); }
    void avisar(const QString& t) override { escrever("aviso", t); }
    void erro(const QString& t) override { escrever("erro", t); }
    bool confirmar(const QString& t) override
    {
        escrever("pergunta", t);
        return false;
    }
    bool perguntarTexto(const QString& titulo, const QString& rotulo, QString&, bool) override
    {
        escrever("pergunta", titulo + ": " + rotulo);
        return false;
    }
};

MensagensConsole padrao;
std::atomic<Mensagens*> instalada{nullptr};
}

Mensagens& mensagens()
{
    Mensagens* m = instalada.load();
    return m ? *m : padrao;
}

void instalarMensagens(Mensagens* m) { instalada.store(m); }

QString comDetalheTecnico(const QString& texto, const QString& detalhe)
{
    if (SessaoGlobal.modoProducao == 1 || detalhe.isEmpty()) return texto;
    return texto + "\r\r" + detalhe;
}

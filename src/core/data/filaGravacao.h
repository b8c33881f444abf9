#pragma once
#include <QString>

#include <functional>
#include <memory>

// Writes that must not hold the thread that asks for them: a commit waits for the disk (with
// forced writes, on a busy machine, a hundred milliseconds and more), so the counter hands its
// writes here and goes on. They run one after the other, in the order given, on a thread of
// the queue's own with that thread's main connection (formBanco().Banco()). Each write's
// outcome comes back on the thread that made the queue, through a queued call, once its
// commit has returned: a write reported done is on disk.
//
// aguardar is the point where the caller needs the database to hold everything queued so far
// (before it reads the rows back or writes on its own connection): it waits for the writes and
// delivers their outcomes before it returns. encerrar does the same and lets the thread go,
// its connection closed with it; the next write starts it again. Nothing queued is ever
// dropped, not even by the destructor.
//
// Used from the thread that made it (its outcomes come back there), never from another.
class FilaGravacao
{
public:
    // Runs on the queue's thread; false with the reason in erro.
    using Passo = std::function<bool(QString* erro)>;
    // Runs on the queue owner's thread with the outcome of its step.
    using Concluido = std::function<void(bool ok, const QString& erro)>;

    FilaGravacao();
    ~FilaGravacao();
    FilaGravacao(const FilaGravacao&) = delete;
    FilaGravacao& operator=(const FilaGravacao&) = delete;

    void enfileirar(Passo passo, Concluido concluido = {});
    void aguardar();
    void encerrar();
    // Steps queued or running, and outcomes not yet delivered.
    int pendentes() const;

private:
    struct Dados;
    std::unique_ptr<Dados> d;
};

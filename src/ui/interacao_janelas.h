/*
 * Adapts the Interacao port to Qt dialogs for the running terminal; every dialog it opens takes
 * m_janela as parent.
 */
#pragma once

#include "data/interacao.h"

class QWidget;

namespace orvex {

// The operator port of the running terminal: every question becomes one of
// the system's modal dialogs.
class InteracaoJanelas final : public Interacao
{
public:
    explicit InteracaoJanelas(QWidget *janela = nullptr) : m_janela(janela) {}
    // m_janela may be null, which gives dialogs with no parent. defineJanela changes it for every
    // later request, so the port can exist before the window it serves.
    void defineJanela(QWidget *janela) { m_janela = janela; }

    void bipe() override;
    bool alerta(const QString &mensagem, int modo, const QString &segundaLinha) override;
    bool alertaLista(const QString &mensagem, const QString &segundaLinha, const QStringList &linhas, bool fixo,
                     int modo) override;
    void alertaTef(const QString &mensagem, int modo, int esperaMs) override;
    void mensagem(const QString &texto) override;
    std::optional<Usuario> senha(int permissao, Autenticador &autenticador) override;
    int escolhe(const QString &titulo, const QStringList &opcoes) override;
    void aguarda(const QString &texto, const std::function<void()> &operacao) override;

private:
    QWidget *m_janela;
};

} // namespace orvex

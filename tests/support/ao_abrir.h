#pragma once

#include <QApplication>
#include <QDialog>
#include <QTimer>

#include <functional>

namespace orvex::teste {

// Acts on a modal window of the given name once it is open: the key press
// that opens it returns only after it closes.
class AoAbrir
{
public:
    AoAbrir(const QString &nome, std::function<void(QDialog *)> acao)
    {
        QObject::connect(&m_espera, &QTimer::timeout, [this, nome, acao = std::move(acao)] {
            auto *janela = qobject_cast<QDialog *>(QApplication::activeModalWidget());
            if (!janela || janela->objectName() != nome)
                return;
            m_espera.stop();
            m_abriu = true;
            acao(janela);
        });
        m_espera.start(5);
    }
    bool abriu() const { return m_abriu; }

private:
    QTimer m_espera;
    bool m_abriu = false;
};

} // namespace orvex::teste

/*
 * Loads the card client from a shared library: it loads the file, resolves the entry point and
 * calls it with the interface version this program was built for. Each failure returns nothing
 * and, when the caller passed `erro`, writes the reason there.
 */
#include "tef_plugin.h"

#include <QLibrary>

namespace orvex {

std::unique_ptr<ClienteTef> carrega_cliente_tef(const QString &caminho, QString *erro)
{
    const auto falha = [erro](const QString &motivo) -> std::unique_ptr<ClienteTef> {
        if (erro)
            *erro = motivo;
        return nullptr;
    };
    // Never unloaded: the client's code must outlive every object it made.
    QLibrary biblioteca(caminho);
    if (!biblioteca.load())
        return falha(QStringLiteral("Não foi possível carregar o cliente TEF: ") + biblioteca.errorString());
    const auto cria = reinterpret_cast<FuncaoClienteTef>(biblioteca.resolve("orvex_tef_cliente"));
    if (!cria)
        return falha(QStringLiteral("O cliente TEF %1 não tem a função orvex_tef_cliente.").arg(caminho));
    // A null object from the entry point is taken to mean the library was built for another
    // version.
    std::unique_ptr<ClienteTef> cliente(cria(versaoInterfaceTef));
    if (!cliente)
        return falha(QStringLiteral("O cliente TEF %1 é de outra versão.").arg(caminho));
    return cliente;
}

} // namespace orvex

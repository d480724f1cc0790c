// The files of the programs on the host: inputs read within a bound, outputs written whole or
// not at all through a temporary file beside them, the identity of the file a name leads to,
// the removal of the temporary files when a signal ends the run, and the host's errors in
// the programs' words.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "archivos/rechazo.h"

namespace archivos {

// The largest input file read: a case of a million insulators with its arrays fits well within.
inline constexpr std::size_t tamano_maximo = std::size_t{1} << 30;

// Reads descriptor `fd` to its end, but never more than `limite` + 1 bytes: `bytes` then holds
// more than `limite` and the rest is left unread. Returns 0, or the error of the reading.
int leer_acotado(int fd, std::size_t limite, std::string& bytes);

// The bytes of a whole file; a refusal naming it when it cannot be read or exceeds
// tamano_maximo.
Leido<std::string> leer_archivo(const std::string& nombre);

// The same for a caller that must be able to stop while the file keeps it waiting (a FIFO with
// no writer yet, or a writer that writes nothing, a terminal): the reading waits in steps of
// paso_de_espera_ms, and at each, or when a signal interrupts it, asks `seguir` whether to go
// on; none once it says no. No call waits longer than a step.
inline constexpr int paso_de_espera_ms = 100;
std::optional<Leido<std::string>> leer_archivo(const std::string& nombre, const std::function<bool()>& seguir);

// Where a name leads once the symbolic links of its last component are followed: the file it
// reaches (nombre empty), or for a file not yet made the directory it would be made in and its
// name there. Two names with the same place are one file, whatever their spelling; a place
// that cannot be known (its directory is missing, a loop of links) is the name itself, made
// absolute.
struct Lugar {
    dev_t dispositivo = 0;
    ino_t inodo = 0;
    std::string nombre;

    friend bool operator==(const Lugar&, const Lugar&) = default;
};

Lugar lugar_de(const std::string& nombre);
// The place of an open descriptor when it is a regular file, which a name can reach; none for
// a terminal, a pipe, a device or a closed descriptor.
std::optional<Lugar> lugar_de(int descriptor);

// A file to write: its name and its whole new contents.
struct Salida {
    std::string nombre, bytes;
};

// A file written in parts and put in place whole at the end. A regular file, or a new one, is
// written into a temporary file in the directory of the file that the name leads to (a
// symbolic link is followed and stays a link), which takes the permissions of the file it
// replaces, or those of a new file; only terminar renames it over the target, so that until
// then the old file stays as it was. A file without write permission is not replaced. A device
// or a FIFO is written directly as the bytes come; a FIFO that no one reads is refused when it
// is opened, not waited on. Unless terminar succeeds, the temporary file is removed when the
// Escritura ends, or when limpiar_al_terminar's signals end the process.
class Escritura {
public:
    explicit Escritura(std::string nombre);
    ~Escritura();
    Escritura(const Escritura&) = delete;
    Escritura& operator=(const Escritura&) = delete;

    std::optional<Rechazo> abrir();
    // True when the file is a device or a FIFO, written without a temporary file.
    // Precondition: abrir succeeded.
    bool directa() const { return directa_; }
    // False once a write has failed; the failure is reported by cerrar or terminar, and no
    // later byte is written.
    bool escribir(std::string_view bytes);
    // Closes the file and reports the first failure of its writing; a regular file is not yet
    // in place. Precondition: abrir succeeded.
    std::optional<Rechazo> cerrar();
    // Closes the file if cerrar did not, and puts it in place. Precondition: abrir succeeded.
    std::optional<Rechazo> terminar();

private:
    std::string nombre_, destino_, temporal_;
    int ranura_ = -1;  // where the temporary file is known to the signal handler, or -1
    int fd_ = -1;
    int error_ = 0;
    bool directa_ = false;
};

// Writes every file whole, or none of them: each is opened (a temporary file made for a
// regular one) and each regular file written and closed before any is renamed over its
// target, so that a failure leaves every old file as it was; the devices and FIFOs are
// written last, once the rest are in place. The first failure is returned.
std::optional<Rechazo> escribir_enteros(std::span<const Salida> salidas);

// Installs for the whole process what makes a signal end a run without leaving a temporary
// file: at SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE and SIGABRT every temporary file of an
// Escritura is removed and the signal is raised again with its default action, so that the
// process ends as the signal would have ended it; a second signal on any thread while the
// first is handled waits for the files to be gone. A signal ignored when the process started
// stays ignored. An exit (std::exit, whoever calls it) removes them too. SIGXFSZ is ignored:
// past the limit on a file's size a write fails with EFBIG, which is reported. Call it once,
// before any Escritura is opened.
void limpiar_al_terminar();

// Removes the temporary file of every Escritura not yet put in place, for a process about to
// end without unwinding (std::_Exit); safe in a signal handler.
void borrar_temporales();

// Forgets every temporary file without removing it: for a child of fork, whose signals and exit
// must leave its parent's files alone.
void olvidar_temporales();

// The reason a file operation failed, in the programs' words.
std::string texto_de_error(int error);

}  // namespace archivos

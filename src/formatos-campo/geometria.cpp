// The reading of a geometry file of plovek-campo (a scene of bodies or a string of discs) into
// the field solve's values, every key checked.
#include "formatos-campo/geometria.h"
#include "formatos-campo/geometria-toml.h"

#include <cctype>
#include <cmath>
#include <map>
#include <set>

#include <toml++/toml.h>

#include "cadena/caso.h"
#include "campo/formas.h"
#include "formatos/caso-toml.h"
#include "formatos/numeros.h"

namespace formatos {
namespace {

// toml++ counts lines from 1, which leaves 0 free to stand for a refusal without a line.
int linea_de(const toml::node& nodo) { return static_cast<int>(nodo.source().begin.line); }
int linea_de(const toml::key& clave) { return static_cast<int>(clave.source().begin.line); }

// A refusal on its way out of the reader's depths.
struct Fallo {
    // Thrown by Tabla::fallar and turned into a returned Rechazo by leer_geometria; Medidas also
    // catches it, to put it off.
    Rechazo rechazo;
};

// The name of a TOML value's kind, as a refusal shows what was given.
std::string tipo_de(const toml::node& n) {
    // is_number() holds for integers and floating-point values alike, and the last return is
    // reached only by dates and times.
    if (n.is_string()) return "un texto";
    if (n.is_boolean()) return "un valor logico";
    if (n.is_array()) return "una lista";
    if (n.is_table()) return "una tabla";
    if (n.is_number()) return "un numero";
    return "una fecha u hora";
}

// One table of the file being read: its keys are taken one by one, and whatever is left is an
// unknown key.
class Tabla {
public:
    // The table and the file name are kept by reference, so both must outlive this object and the
    // children made from it; the path is its own copy.
    Tabla(const toml::table& t, std::string ruta, const std::string& archivo)
        : t_(t), ruta_(std::move(ruta)), archivo_(archivo) {}

    // Keeps in `lineas` the line of each key taken (and of its sub-tables), named without the
    // table `raiz` and the dot after it.
    void registrar(std::map<std::string, int>& lineas, std::string_view raiz) {
        // Must be called before the keys are read: nodo() notes a line only while `lineas_` is
        // set, and hija() hands the same map on to the children.
        lineas_ = &lineas;
        raiz_ = raiz;
    }

    // The key's full name as a refusal shows it: "cadena.conductor.diametro".
    std::string nombre(std::string_view clave) const { return ruta_.empty() ? std::string(clave) : ruta_ + "." + std::string(clave); }

    [[noreturn]] void fallar(int linea, const std::string& texto) const { throw Fallo{Rechazo{archivo_, linea, texto}}; }
    // A key that is absent has no line of its own, so the refusal falls back to the line of its
    // table.
    [[noreturn]] void fallar(std::string_view clave, const std::string& razon) const {
        const toml::node* n = t_.get(clave);
        fallar(n ? linea_de(*n) : linea(), nombre(clave) + " " + razon);
    }

    // The line of the table's header (or of its first key, for the file's top).
    int linea() const { return linea_de(t_); }

    // The typed readers all go through here. The name is marked as taken even when the key is
    // absent, and that mark is what sin_desconocidas() goes by.
    const toml::node* nodo(std::string_view clave) {
        leidas_.insert(std::string(clave));
        const toml::node* n = t_.get(clave);
        if (n && lineas_) {
            std::string nombre = this->nombre(clave);
            // With the root "cadena", "cadena.conductor.diametro" loses 7 characters and is kept
            // as "conductor.diametro", while "cadena.paso" becomes "paso".
            if (nombre.starts_with(raiz_) && nombre.size() > raiz_.size()) nombre.erase(0, raiz_.size() + 1);
            // emplace leaves an entry that exists as it is, so a key repeated in several
            // [[cadena.anillo]] tables keeps the line of the first one.
            lineas_->emplace(nombre, linea_de(*n));
        }
        return n;
    }

    // Integers are widened to double. TOML's inf and nan pass here, so a caller that needs a
    // finite value must go through finito() or test it.
    std::optional<double> numero(std::string_view clave) {
        const toml::node* n = nodo(clave);
        if (!n) return std::nullopt;
        if (const auto* f = n->as_floating_point()) return f->get();
        if (const auto* i = n->as_integer()) return static_cast<double>(i->get());
        fallar(clave, "debe ser un numero, no " + tipo_de(*n));
    }

    std::optional<double> finito(std::string_view clave) {
        const auto x = numero(clave);
        if (x && !std::isfinite(*x)) fallar(clave, "debe ser un numero finito");
        return x;
    }

    // A number that must lie above `minimo` (or at or above it, with `igual`).
    std::optional<double> numero(std::string_view clave, double minimo, bool igual) {
        // finito() goes first, so the comparison below never meets a NaN or an infinity.
        const auto x = finito(clave);
        if (!x) return x;
        if (igual ? !(*x >= minimo) : !(*x > minimo)) {
            fallar(clave, std::string(igual ? "debe ser al menos " : "debe ser mayor que ") + corto(minimo) + ", no " + corto(*x));
        }
        return x;
    }

    // A length of mm above 0 (at or above 0 with `cero`) and within campo::medida_max_mm, or the
    // default `destino` holds when the key is absent; a default of 0 means that the key must be
    // given.
    void longitud(std::string_view clave, double& destino, bool cero = false) {
        // An absent key leaves `destino` untouched. It is refused only when 0 is not allowed and
        // the default is not above 0; with `cero` an absent key is accepted whatever the default
        // is.
        if (const auto x = medida(clave, cero)) destino = *x;
        else if (!cero && !(destino > 0)) falta(clave);
    }

    // A length of mm above 0 (at or above 0 with `cero`) and within campo::medida_max_mm, or none.
    std::optional<double> medida(std::string_view clave, bool cero = false) {
        // A negative value, or a 0 without `cero`, is refused here before the upper limit is
        // looked at. The limit itself is accepted.
        const auto x = numero(clave, 0.0, cero);
        if (x && *x > campo::medida_max_mm) {
            fallar(clave, "no puede pasar de " + corto(campo::medida_max_mm) + " mm (10 km), no " + corto(*x));
        }
        return x;
    }

    // A relative permittivity, from 1 to campo::er_max, or none.
    std::optional<double> permitividad(std::string_view clave) {
        // The lower bound is inclusive, so 1 is accepted.
        const auto x = numero(clave, 1.0, true);
        if (x && *x > campo::er_max) fallar(clave, "debe ser a lo sumo " + corto(campo::er_max) + ", no " + corto(*x));
        return x;
    }

    [[noreturn]] void falta(std::string_view clave) const { fallar(linea(), "falta la clave " + nombre(clave)); }

    campo::Punto punto(std::string_view clave) {
        const toml::node* n = nodo(clave);
        if (!n) falta(clave);
        const auto* a = n->as_array();
        campo::Punto p{};
        // A value that is not a list, or not of exactly three elements, skips the loop and falls
        // to the one refusal below. Integers and floating-point numbers may be mixed, as in [0,
        // 1.5, 2].
        bool bien = a && a->size() == 3;
        for (std::size_t k = 0; bien && k < 3; ++k) {
            const toml::node& e = (*a)[k];
            if (const auto* f = e.as_floating_point()) p[k] = f->get();
            else if (const auto* i = e.as_integer()) p[k] = static_cast<double>(i->get());
            else bien = false;
            bien = bien && std::isfinite(p[k]);
        }
        if (!bien) fallar(clave, "debe ser una lista de tres numeros [x, y, z] en mm");
        return p;
    }

    std::optional<std::string> texto(std::string_view clave) {
        const toml::node* n = nodo(clave);
        if (!n) return std::nullopt;
        if (const auto* s = n->as_string()) return s->get();
        fallar(clave, "debe ser un texto, no " + tipo_de(*n));
    }

    std::optional<bool> logico(std::string_view clave) {
        const toml::node* n = nodo(clave);
        if (!n) return std::nullopt;
        if (const auto* b = n->as_boolean()) return b->get();
        fallar(clave, "debe ser true o false, no " + tipo_de(*n));
    }

    // Gives the number without any range of its own when it is written as an integer, so callers
    // check the bounds before narrowing it.
    std::optional<long long> entero(std::string_view clave) {
        const toml::node* n = nodo(clave);
        if (!n) return std::nullopt;
        if (const auto* i = n->as_integer()) return i->get();
        // A whole number written with a decimal point is taken too: 3.0 gives 3 and 3.5 is
        // refused. A NaN fails the equality, an infinity fails the bound, and the bound also keeps
        // the cast within long long.
        if (const auto* f = n->as_floating_point(); f && f->get() == std::floor(f->get()) && std::abs(f->get()) < 1e9) {
            return static_cast<long long>(f->get());
        }
        fallar(clave, "debe ser un numero entero, no " + (n->is_number() ? corto(*n->value<double>()) : tipo_de(*n)));
    }

    // A sub-table (or none); a key of another kind is refused.
    std::optional<Tabla> tabla(std::string_view clave) {
        // Taking the sub-table marks only its own name here. The keys inside it are tracked by the
        // child, which needs its own sin_desconocidas().
        const toml::node* n = nodo(clave);
        if (!n) return std::nullopt;
        const auto* t = n->as_table();
        if (!t) fallar(clave, "debe ser una tabla [" + nombre(clave) + "], no " + tipo_de(*n));
        return hija(*t, clave);
    }

    // The tables of an array of tables ([[clave]]), with their lines.
    std::vector<Tabla> tablas(std::string_view clave) {
        const toml::node* n = nodo(clave);
        std::vector<Tabla> v;
        if (!n) return v;
        const auto* a = n->as_array();
        // This test is what lets the loop below dereference as_table() without checking each
        // element.
        if (!a || !a->is_array_of_tables()) fallar(clave, "debe ser una lista de tablas [[" + nombre(clave) + "]]");
        for (const toml::node& e : *a) v.push_back(hija(*e.as_table(), clave));
        return v;
    }

    // Refuses the first key that was not taken.
    void sin_desconocidas() const {
        // Must run after the last read of this table, since a key not yet asked for would count as
        // unknown. toml++ keeps a table sorted by key, so of several unknown keys the first in
        // that order is named, not the first in the file.
        for (const auto& [clave, nodo] : t_) {
            if (!leidas_.count(std::string(clave.str()))) fallar(linea_de(clave), "clave desconocida: " + nombre(clave.str()));
        }
    }

    const toml::table& crudo() const { return t_; }
    // The child shares the line map and the root but starts with an empty set of taken keys.
    Tabla hija(const toml::table& t, std::string_view clave) const {
        Tabla h(t, nombre(clave), archivo_);
        h.lineas_ = lineas_;
        h.raiz_ = raiz_;
        return h;
    }

private:
    const toml::table& t_;
    std::string ruta_;
    const std::string& archivo_;
    // The names asked for so far, whether the file gives them or not.
    std::set<std::string> leidas_;
    // Null until registrar() is called, and then no line is kept; the map belongs to the caller.
    std::map<std::string, int>* lineas_ = nullptr;
    std::string raiz_;
};

// Why a shape's member breaks its rule, as its key is told.
std::string razon(const campo::DefectoDeForma& d) {
    using Regla = campo::DefectoDeForma::Regla;
    // `valor` and `limite` are used only by the rules whose text shows them.
    switch (d.regla) {
        case Regla::mayor_que_cero:
            return "debe ser mayor que 0, no " + corto(d.valor);
        case Regla::no_nulo:
            return "no puede ser nulo";
        case Regla::lados_mayores_que_cero:
            return "debe tener sus tres lados mayores que 0";
        case Regla::menor_que_radio_mayor:
            return "debe ser menor que radio_mayor (" + corto(d.limite) + "), no " + corto(d.valor);
        case Regla::a_lo_sumo:
            return "no puede pasar de " + corto(d.limite) + " mm (10 km), no " + corto(d.valor);
        case Regla::proporcion:
            // The ratio is rounded to a whole number for the text, so 1234.6 is passed on as 1235.
            return "deja el cuerpo " + corto(std::round(d.valor)) + " veces mayor en un sentido que en otro: la malla no sigue un cuerpo de mas de " +
                   corto(d.limite);
    }
    return {};
}

// The keys of a shape's measures, read in the order of its members. The first key that is absent
// or not a finite number (a point of three) is held, not thrown: it is refused unless a rule of the
// shape (campo::defecto_de_forma) faults an earlier member, so that the refusal names the first key
// at fault, as a check of each key as it came would.
class Medidas {
public:
    explicit Medidas(Tabla& t) : t_(t) {}

    campo::Punto punto(std::string_view clave) {
        return leida([&] { return t_.punto(clave); });
    }
    double longitud(std::string_view clave) {
        // An absent key and a value that is not finite both throw inside the lambda, so leida()
        // holds either one as the fault of this member.
        return leida([&] {
            const auto x = t_.finito(clave);
            if (!x) t_.falta(clave);
            return *x;
        });
    }

    // Refuses the first key at fault, if any.
    void comprobar(const campo::Forma& forma) const {
        // The shape is judged even when a key could not be read, with zeros standing in for it.
        // For a toro the members are centro 0, eje 1, radio_mayor 2 and radio_menor 3: if
        // radio_menor is absent, a defect of member 2 is told first, but one of member 3 gives way
        // to the absence.
        const auto defecto = campo::defecto_de_forma(forma);
        // On a tie the held refusal wins, because the defect may come only from the zero put in
        // place of the unread value.
        if (fallo_ && (!defecto || miembro_del_fallo_ <= defecto->miembro)) throw *fallo_;
        if (defecto) t_.fallar(defecto->clave, razon(*defecto));
    }

private:
    template <class Leer>
    auto leida(Leer leer) -> decltype(leer()) {
        // The number is taken before the reading, so a member that fails still counts and the
        // later ones keep their places.
        const int miembro = leidas_++;
        try {
            return leer();
        } catch (const Fallo& fallo) {
            // Only the first failure is kept; the reading goes on so that the shape is complete
            // for comprobar().
            if (!fallo_) {
                fallo_ = fallo;
                miembro_del_fallo_ = miembro;
            }
            return {};
        }
    }

    Tabla& t_;
    int leidas_ = 0;
    // Empty while every measure has been read; `miembro_del_fallo_` means something only when this
    // is set.
    std::optional<Fallo> fallo_;
    int miembro_del_fallo_ = 0;
};

// The shapes of a body and the keys each takes, in the order of its members.
campo::Forma forma_de(Tabla& c) {
    const auto nombre = c.texto("forma");
    if (!nombre) c.falta("forma");
    Medidas m(c);
    campo::Forma forma;
    // The braces matter: C++ evaluates a braced list from left to right, which makes the count in
    // Medidas match the order of the members. Arguments in parentheses would carry no such
    // guarantee.
    if (*nombre == "esfera") forma = campo::Esfera{m.punto("centro"), m.longitud("radio")};
    else if (*nombre == "cilindro") forma = campo::Cilindro{m.punto("base"), m.punto("eje"), m.longitud("radio")};
    else if (*nombre == "caja") forma = campo::Caja{m.punto("esquina"), m.punto("lados")};
    else if (*nombre == "toro")
        forma = campo::Toro{m.punto("centro"), m.punto("eje"), m.longitud("radio_mayor"), m.longitud("radio_menor")};
    else c.fallar("forma", "debe ser \"esfera\", \"cilindro\", \"caja\" o \"toro\", no \"" + *nombre + "\"");
    // Until this call a bad or absent measure is only held, so the shape must not be used before
    // it.
    m.comprobar(forma);
    return forma;
}

campo::Escena escena_de(Tabla& e, std::vector<int>& lineas) {
    // Reads the bodies first, gathering the conductors they name, and then matches those names
    // with [escena.conductores] in both directions.
    campo::Escena escena;
    escena.frontera_mm = e.medida("frontera_mm");
    escena.axisimetrica = e.logico("axisimetrica").value_or(false);
    // Keeps the conductors in the order in which bodies first name them, which becomes the order
    // of escena.conductores; the map beside it is sorted by name and serves for look-up.
    std::vector<std::string> nombres;
    std::map<std::string, int> primera_linea;
    for (Tabla& c : e.tablas("cuerpo")) {
        campo::Cuerpo cuerpo{forma_de(c), "", 1.0, ""};
        const auto conductor = c.texto("conductor");
        const auto er = c.permitividad("er");
        // With the test below, each body has exactly one of `conductor` and `er`.
        if (conductor && er) c.fallar("er", "no puede darse con conductor: un cuerpo es un conductor o un dielectrico");
        if (!conductor && !er) c.fallar(c.linea(), "falta la clave " + c.nombre("conductor") + " o " + c.nombre("er"));
        if (conductor) {
            if (conductor->empty()) c.fallar("conductor", "no puede ser un texto vacio");
            cuerpo.conductor = *conductor;
            // The earth is left out of the list because it takes no potential; a later body of the
            // same conductor adds nothing.
            if (*conductor != campo::tierra && !primera_linea.count(*conductor)) {
                nombres.push_back(*conductor);
                primera_linea[*conductor] = c.linea();
            }
        }
        if (er) cuerpo.er = *er;
        if (const auto parte = c.texto("parte")) {
            if (!conductor) c.fallar("parte", "es de un conductor: un dielectrico no tiene parte");
            cuerpo.parte = *parte;
        }
        c.sin_desconocidas();
        escena.cuerpos.push_back(std::move(cuerpo));
        // Pushed together with the body, so the line of body k is at index k - 1, as
        // mensaje_del_campo expects.
        lineas.push_back(c.linea());
    }
    if (escena.cuerpos.empty()) e.fallar(e.linea(), "la escena no tiene cuerpos ([[escena.cuerpo]])");
    auto conductores = e.tabla("conductores");
    // The table may be left out only when no body names a conductor other than the earth.
    if (!conductores) {
        if (!nombres.empty()) e.falta("conductores");
        e.sin_desconocidas();
        return escena;
    }
    // Walks the raw table to find names that no body uses. It also does the work of
    // sin_desconocidas() for this table, which is not called on it.
    for (const auto& [clave, nodo] : conductores->crudo()) {
        const std::string nombre(clave.str());
        if (nombre == campo::tierra) {
            conductores->fallar(linea_de(clave), conductores->nombre(nombre) + ": tierra es la frontera, a 0 kV: no se le da potencial");
        }
        if (!primera_linea.count(nombre)) {
            conductores->fallar(linea_de(clave), conductores->nombre(nombre) + ": ningun cuerpo es de este conductor");
        }
    }
    for (const std::string& nombre : nombres) {
        const toml::node* n = conductores->nodo(nombre);
        // The name is absent from the table, so the refusal points to the first body that uses it.
        if (!n) conductores->fallar(primera_linea[nombre], "falta el conductor " + nombre + " en [escena.conductores]");
        campo::Conductor c{nombre, std::nullopt};
        // Nothing to do for "flotante": the potential stays empty, and that is how a floating
        // conductor is told from one at a given kV.
        if (const auto* s = n->as_string(); s && s->get() == "flotante") {
        } else if (const auto* t = n->as_table()) {
            Tabla propia = conductores->hija(*t, nombre);
            c.potencial_kv = propia.numero("potencial_kv");
            if (!c.potencial_kv) propia.falta("potencial_kv");
            // Must come before the range test, since a NaN compares false with the maximum and
            // would get through it.
            if (!std::isfinite(*c.potencial_kv)) propia.fallar("potencial_kv", "debe ser un numero finito");
            if (std::abs(*c.potencial_kv) > cadena::tension_kv_max) {
                propia.fallar("potencial_kv", "debe estar entre -" + corto(cadena::tension_kv_max) + " y " + corto(cadena::tension_kv_max) +
                                                  " kV (se da en kV, no en V), no " + corto(*c.potencial_kv));
            }
            propia.sin_desconocidas();
        } else {
            conductores->fallar(nombre, "debe ser { potencial_kv = U } o \"flotante\", no " + tipo_de(*n));
        }
        escena.conductores.push_back(std::move(c));
    }
    e.sin_desconocidas();
    return escena;
}

campo::CadenaDeDiscos discos_de(Tabla& c, std::map<std::string, int>& lineas) {
    // Comes before the first key is read, so that the keys of the string and of its sub-tables all
    // leave their lines in the map.
    c.registrar(lineas, "cadena");
    campo::CadenaDeDiscos discos;
    const auto n = c.entero("aisladores");
    if (!n) c.falta("aisladores");
    // The range is checked on the long long, which makes the narrowing to int below lossless.
    if (*n < 1 || *n > aisladores_max_geometria) {
        c.fallar("aisladores", "debe ser de 1 a " + std::to_string(aisladores_max_geometria) + ", no " + std::to_string(*n));
    }
    discos.aisladores = static_cast<int>(*n);
    // The reads write straight into the disc, so an optional key that is absent keeps the default
    // of campo::Disco.
    campo::Disco& d = discos.disco;
    c.longitud("diametro", d.diametro);
    c.longitud("paso", d.paso);
    if (const auto er = c.permitividad("er")) d.er = *er;
    c.longitud("casquete_diametro", d.casquete_diametro);
    c.longitud("casquete_alto", d.casquete_alto);
    c.longitud("cabeza_diametro", d.cabeza_diametro);
    c.longitud("cabeza_alto", d.cabeza_alto);
    c.longitud("faldon_espesor", d.faldon_espesor);
    c.longitud("vastago_diametro", d.vastago_diametro);
    c.longitud("espiga_diametro", d.espiga_diametro);
    c.longitud("holgura", d.holgura);
    c.longitud("casquete_radio_borde", d.casquete_radio_borde);
    c.longitud("espiga_radio_borde", d.espiga_radio_borde);
    c.longitud("herraje_radio_borde", d.herraje_radio_borde);
    discos.frontera_mm = c.medida("frontera_mm");
    if (auto t = c.tabla("cruceta")) {
        // The table's mere presence creates the crossarm; its keys then replace the defaults. The
        // conductor and the tower are built in the same way.
        campo::Cruceta& x = discos.cruceta.emplace();
        t->longitud("ancho", x.ancho);
        t->longitud("alto", x.alto);
        t->longitud("largo", x.largo);
        t->longitud("herraje", x.herraje);
        t->sin_desconocidas();
    }
    if (auto t = c.tabla("conductor")) {
        campo::ConductorLinea& x = discos.conductor.emplace();
        t->longitud("diametro", x.diametro);
        t->longitud("distancia", x.distancia);
        x.largo = t->medida("largo");
        if (const auto s = t->entero("subconductores")) {
            if (*s < 1 || *s > 4) t->fallar("subconductores", "debe ser de 1 a 4, no " + std::to_string(*s));
            x.subconductores = static_cast<int>(*s);
        }
        // Several subconductors need a separation above 0, given or by default. With a single one,
        // 0 or no key at all is accepted.
        if (x.subconductores > 1) t->longitud("separacion", x.separacion);
        else t->longitud("separacion", x.separacion, true);
        t->sin_desconocidas();
    }
    if (auto t = c.tabla("torre")) {
        // Relies on the crossarm having been read above, so this block must stay after that one.
        if (!discos.cruceta) t->fallar(t->linea(), "[cadena.torre] necesita [cadena.cruceta]: la cadena cuelga de la cruceta de la torre");
        campo::Torre& x = discos.torre.emplace();
        t->longitud("ancho", x.ancho);
        t->longitud("fondo", x.fondo);
        t->longitud("distancia", x.distancia);
        t->longitud("altura_cruceta", x.altura_cruceta);
        t->sin_desconocidas();
    }
    for (Tabla& t : c.tablas("anillo")) {
        // The ring is not in the list yet, hence the + 1: the first is noted as "anillo 1". The
        // numbered name lets mensaje_del_campo find the line of one ring among several.
        lineas.emplace("anillo " + std::to_string(discos.anillos.size() + 1), t.linea());
        campo::Anillo a;
        const std::string lado = t.texto("lado").value_or("linea");
        if (lado == "linea") a.lado = campo::Anillo::Lado::linea;
        else if (lado == "tierra") a.lado = campo::Anillo::Lado::tierra;
        else t.fallar("lado", "debe ser \"linea\" o \"tierra\", no \"" + lado + "\"");
        t.longitud("radio", a.radio);
        t.longitud("tubo", a.tubo);
        // With a radio of 100 a tubo of 199 is accepted and one of 200 is refused. The text shows
        // the radius itself, not its double.
        if (!(a.tubo < 2 * a.radio)) t.fallar("tubo", "debe ser menor que el doble de radio (" + corto(a.radio) + "), no " + corto(a.tubo));
        t.longitud("altura", a.altura, true);
        t.sin_desconocidas();
        discos.anillos.push_back(a);
    }
    c.sin_desconocidas();
    return discos;
}

// The air of the corona margin, each value within its bounds.
campo::Aire aire_de(Tabla& t) {
    campo::Aire aire;
    // Both bounds are accepted, and an absent key leaves the default of campo::Aire.
    const auto entre = [&t](std::string_view clave, double& destino, double desde, double hasta, const char* unidad) {
        const auto x = t.finito(clave);
        if (!x) return;
        if (!(*x >= desde && *x <= hasta)) {
            t.fallar(clave, "debe estar entre " + corto(desde) + " y " + corto(hasta) + " " + unidad + ", no " + corto(*x));
        }
        destino = *x;
    };
    entre("altitud_m", aire.altitud_m, campo::altitud_min_m, campo::altitud_max_m, "m");
    entre("temperatura_c", aire.temperatura_c, campo::temperatura_min_c, campo::temperatura_max_c, "grados");
    for (const auto& [clave, destino] :
         {std::pair{"rugosidad", &aire.rugosidad}, std::pair{"rugosidad_conductor", &aire.rugosidad_conductor}}) {
        const auto x = t.finito(clave);
        if (!x) continue;
        // 0 is refused and 1 is accepted, unlike the ranges above, which include both ends.
        if (!(*x > 0 && *x <= 1)) t.fallar(clave, "debe ser mayor que 0 y a lo sumo 1, no " + corto(*x));
        *destino = *x;
    }
    t.sin_desconocidas();
    return aire;
}

}  // namespace

namespace {

// The text with each body it names by number ("el cuerpo 20") named as the string names it ("el
// anillo 1", "la cruceta"), where the string's scene names it.
std::string con_nombres(const campo::CadenaDeDiscos& discos, const std::string& texto) {
    // The scene is built again from the discs just to learn the names of its bodies. If it cannot
    // be built, the text is returned as it came.
    std::vector<campo::Cuerpo> cuerpos;
    try {
        cuerpos = campo::escena_de(discos).cuerpos;
    } catch (const campo::ErrorDeCampo&) {
        return texto;
    }
    constexpr std::string_view marca = "el cuerpo ";
    std::string s;
    std::size_t desde = 0;
    for (std::size_t i; (i = texto.find(marca, desde)) != std::string::npos;) {
        // `fin` ends just after the digits, or right after the mark when no digit follows it.
        std::size_t fin = i + marca.size();
        while (fin < texto.size() && texto[fin] >= '0' && texto[fin] <= '9') ++fin;
        s += texto.substr(desde, i - desde);
        const std::string numero = texto.substr(i + marca.size(), fin - i - marca.size());
        // No digits, or more than six, give 0, which names no body; the limit also keeps
        // std::stoul from overflowing. For "el cuerpo 20" k is 20 and the name is that of
        // cuerpos[19].
        const std::size_t k = numero.empty() || numero.size() > 6 ? 0 : std::stoul(numero);
        if (k >= 1 && k <= cuerpos.size() && !cuerpos[k - 1].nombre.empty()) s += cuerpos[k - 1].nombre;
        else s += texto.substr(i, fin - i);
        desde = fin;
    }
    return s + texto.substr(desde);
}

}  // namespace

std::string mensaje_del_campo(const Geometria& geometria, const std::string& en_bruto) {
    if (const auto* discos = std::get_if<campo::CadenaDeDiscos>(&geometria.modelo)) {
        // The names must be put in before the search below, since the map holds "anillo 1" and not
        // a body's number.
        const std::string texto = con_nombres(*discos, en_bruto);
        // The key named first in the text, whole: not within a longer name.
        const auto de_nombre = [](char ch) { return std::isalnum(static_cast<unsigned char>(ch)) || ch == '_' || ch == '.'; };
        std::size_t primera = std::string::npos, largo = 0;
        // Stays 0 when the text names no key that the file gives.
        int linea = 0;
        for (const auto& [clave, l] : geometria.lineas_claves) {
            for (std::size_t i = texto.find(clave); i != std::string::npos; i = texto.find(clave, i + 1)) {
                const std::size_t fin = i + clave.size();
                // Both sides must end the name: "anillo 1" is not matched in "anillo 12" because a
                // digit follows.
                const bool antes = i == 0 || !de_nombre(texto[i - 1]);
                // A dot that closes a sentence does not extend the name: "paso." matches "paso",
                // while in "conductor.diametro" the key "conductor" is passed over because a
                // letter follows the dot.
                const bool despues = fin == texto.size() || !de_nombre(texto[fin]) ||
                                     (texto[fin] == '.' && (fin + 1 == texto.size() || !de_nombre(texto[fin + 1])));
                // Subtle: of two names at one place the longer holds ("anillo 2" over "anillo").
                if (antes && despues && (i < primera || (i == primera && clave.size() > largo))) {
                    primera = i;
                    largo = clave.size();
                    linea = l;
                }
            }
        }
        return mensaje(Rechazo{geometria.archivo, linea, texto});
    }
    const std::string& texto = en_bruto;
    std::string s;
    int primera = 0;
    constexpr std::string_view marca = "el cuerpo ";
    std::size_t desde = 0;
    for (std::size_t i; (i = texto.find(marca, desde)) != std::string::npos;) {
        std::size_t fin = i + marca.size();
        while (fin < texto.size() && texto[fin] >= '0' && texto[fin] <= '9') ++fin;
        s += texto.substr(desde, fin - desde);
        desde = fin;
        // The mark without a number has already been copied and has no line to add; std::stoul
        // would throw on the empty text.
        if (fin == i + marca.size()) continue;
        const std::size_t k = std::stoul(texto.substr(i + marca.size(), fin - i - marca.size()));
        if (k >= 1 && k <= geometria.lineas_cuerpos.size()) {
            // With lines {3, 9}, "el cuerpo 2" becomes "el cuerpo 2 (linea 9)". A number outside
            // the list is left without a line.
            const int linea = geometria.lineas_cuerpos[k - 1];
            // Only the first body with a known line sets the line of the whole message; 0 means
            // none so far.
            if (primera == 0) primera = linea;
            s += " (linea " + std::to_string(linea) + ")";
        }
    }
    s += texto.substr(desde);
    return mensaje(Rechazo{geometria.archivo, primera, s});
}

Leido<Geometria> leer_geometria(std::string_view texto, const std::string& archivo) {
    auto raiz = tabla_de_geometria(texto, archivo);
    // A syntax error ends here; otherwise the parsed table stays alive in `raiz` for the whole
    // call, as the Tabla objects that refer to it need.
    if (auto* r = std::get_if<Rechazo>(&raiz)) return *r;
    return leer_geometria(std::get<toml::table>(raiz), archivo);
}

Leido<toml::table> tabla_de_geometria(std::string_view texto, const std::string& archivo) {
    try {
        return toml::parse(texto, archivo);
    } catch (const toml::parse_error& e) {
        return Rechazo{archivo, static_cast<int>(e.source().begin.line),
                       "no es una geometria TOML valida: " + razon_toml(e.description())};
    }
}

// Every refusal from the readers below arrives as a thrown Fallo and leaves as a returned Rechazo,
// so the caller gets either a complete Geometria or the first fault.
Leido<Geometria> leer_geometria(const toml::table& raiz, const std::string& archivo) {
    try {
        Tabla t(raiz, "", archivo);
        Geometria g;
        g.archivo = archivo;
        g.titulo = t.texto("titulo").value_or(titulo_de(archivo, ".toml"));
        const auto kv = t.numero("tension_kv");
        const auto kv_linea = t.numero("tension_linea_kv");
        if (kv && kv_linea) t.fallar("tension_linea_kv", "no puede darse con tension_kv");
        std::optional<double> tension_kv;
        // At most one of the two has a value after the test above, so `tension_kv` is set once or
        // not at all. A line voltage is converted to line-to-earth: 20 kV becomes about 11.55 kV.
        for (const auto& [clave, valor] : {std::pair{"tension_kv", kv}, std::pair{"tension_linea_kv", kv_linea}}) {
            if (!valor) continue;
            if (auto defecto = cadena::defecto_de_tension(*valor)) t.fallar(clave, *defecto);
            tension_kv = kv_linea ? cadena::fase_tierra(*valor) : *valor;
        }
        const auto maxima = t.numero("tension_max_linea_kv");
        if (maxima) {
            if (auto defecto = cadena::defecto_de_tension(*maxima)) t.fallar("tension_max_linea_kv", *defecto);
            // The maximum is between phases, so a line-to-earth voltage is first multiplied by the
            // square root of 3: 20 kV gives about 34.64 kV.
            const std::optional<double> entre_fases = kv_linea ? kv_linea : kv ? std::optional(*kv * std::sqrt(3.0)) : std::nullopt;
            // The small relative slack keeps a maximum equal to the voltage from being refused for
            // the rounding of that product.
            if (entre_fases && *maxima < *entre_fases * (1 - 1e-12)) {
                t.fallar("tension_max_linea_kv",
                         "(" + corto(*maxima) + " kV) no puede ser menor que la tension entre fases (" + corto(*entre_fases) + " kV)");
            }
            g.tension_max_linea_kv = maxima;
        }
        if (auto aire = t.tabla("aire")) g.aire = aire_de(*aire);
        auto escena = t.tabla("escena");
        auto de_cadena = t.tabla("cadena");
        // Both tables are taken before either is read, so giving the two is refused ahead of any
        // fault inside them.
        if (escena && de_cadena) t.fallar("cadena", "no puede darse con [escena]: una geometria es una escena o una cadena");
        if (escena) {
            if (kv || kv_linea || maxima) {
                // Names the first of the three keys that was given, in this order.
                t.fallar(kv         ? "tension_kv"
                         : kv_linea ? "tension_linea_kv"
                                    : "tension_max_linea_kv",
                         "es de una cadena: en una escena cada conductor da su potencial_kv");
            }
            g.modelo = escena_de(*escena, g.lineas_cuerpos);
        } else if (de_cadena) {
            campo::CadenaDeDiscos discos = discos_de(*de_cadena, g.lineas_claves);
            // The voltage lives at the top of the file, outside [cadena], so it is added once the
            // discs are read.
            discos.tension_kv = tension_kv;
            g.modelo = std::move(discos);
        } else {
            t.fallar(0, "falta la tabla [escena] o [cadena]");
        }
        // Last, once all the top-level names have been asked for; each sub-table has already
        // checked its own keys.
        t.sin_desconocidas();
        return g;
    } catch (const Fallo& f) {
        return f.rechazo;
    }
}

}  // namespace formatos

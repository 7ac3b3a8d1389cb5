#pragma once

// The furnishing service's JSON-RPC records, in their wire form. Every record lists its members in wire
// order; the members named in `omitWhenEmpty` are left out when they hold nothing, every other member is
// always written, an empty one as null. Reading ignores keys a record does not have and leaves missing
// ones at their defaults. A footprint (`ShapeInfo`) is read by its "type" into the matching record; a type
// this app does not know is kept as a plain `ShapeInfo`, which the footprint test later rejects.
//
// The room-element records (walls, windows, doors) are room design's own memory of the drawn room in the
// service's vocabulary; none of them is sent by the furnish request. Plain data, any thread.

#include "catalogue/RetailItemRecords.h"
#include "platform/Json.h"

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

namespace zelto {

// A new random GUID in the usual 36-character hyphenated form.
std::string NewGuid();

// A furniture footprint. A plain `ShapeInfo` is what a reply's unknown footprint type reads as.
struct ShapeInfo {
    std::string type;
    double h = 0;

    ShapeInfo() = default;
    ShapeInfo(std::string type_, double h_) : type(std::move(type_)), h(h_) {}
    virtual ~ShapeInfo() = default;
    ShapeInfo(const ShapeInfo&) = default;
    ShapeInfo& operator=(const ShapeInfo&) = default;

    // Writes the record it really is.
    virtual void WriteJson(platform::JsonWriter& w) const;

    static constexpr std::array<std::string_view, 0> omitWhenEmpty{};
    static constexpr auto fields =
        std::tuple{platform::Field("type", &ShapeInfo::type), platform::Field("h", &ShapeInfo::h)};
};

struct Box : ShapeInfo {
    double a = 0;  // width, metres
    double b = 0;  // depth, metres
    std::string wallAlignment;

    Box() = default;
    Box(double a_, double b_, double h_, std::string type_) : ShapeInfo(std::move(type_), h_), a(a_), b(b_) {}
    void WriteJson(platform::JsonWriter& w) const override;

    static constexpr std::array<std::string_view, 1> omitWhenEmpty{"wallAlignment"};
    static constexpr auto fields =
        std::tuple{platform::Field("a", &Box::a), platform::Field("b", &Box::b),
                   platform::Field("wallAlignment", &Box::wallAlignment), platform::Field("type", &ShapeInfo::type),
                   platform::Field("h", &ShapeInfo::h)};
};

namespace Archilogic {

// Any JSON value, kept as its compact text.
using AnyJson = Ruvo::Ecomm::Api::Ecommerce::ExtraProductInfo::AnyJson;

struct Cylinder : ShapeInfo {
    double r = 0;

    Cylinder() = default;
    Cylinder(double r_, double h_, std::string type_) : ShapeInfo(std::move(type_), h_), r(r_) {}
    void WriteJson(platform::JsonWriter& w) const override;

    static constexpr std::array<std::string_view, 0> omitWhenEmpty{};
    static constexpr auto fields =
        std::tuple{platform::Field("r", &Cylinder::r), platform::Field("type", &ShapeInfo::type),
                   platform::Field("h", &ShapeInfo::h)};
};

struct L_Extrusion : Box {
    double c = 0;
    double d = 0;

    L_Extrusion() = default;
    L_Extrusion(double a_, double b_, double h_, std::string type_) : Box(a_, b_, h_, std::move(type_)) {}
    void WriteJson(platform::JsonWriter& w) const override;

    static constexpr std::array<std::string_view, 1> omitWhenEmpty{"wallAlignment"};
    static constexpr auto fields = std::tuple{platform::Field("c", &L_Extrusion::c),
                                              platform::Field("d", &L_Extrusion::d),
                                              platform::Field("a", &Box::a),
                                              platform::Field("b", &Box::b),
                                              platform::Field("wallAlignment", &Box::wallAlignment),
                                              platform::Field("type", &ShapeInfo::type),
                                              platform::Field("h", &ShapeInfo::h)};
};

struct PolygonPoint {
    double x = 0;
    double y = 0;
    static constexpr std::array<std::string_view, 0> omitWhenEmpty{};
    static constexpr auto fields =
        std::tuple{platform::Field("x", &PolygonPoint::x), platform::Field("y", &PolygonPoint::y)};
};

struct Polygon_Extrusion : ShapeInfo {
    std::vector<PolygonPoint> points;

    void WriteJson(platform::JsonWriter& w) const override;

    static constexpr std::array<std::string_view, 0> omitWhenEmpty{};
    static constexpr auto fields =
        std::tuple{platform::Field("points", &Polygon_Extrusion::points), platform::Field("type", &ShapeInfo::type),
                   platform::Field("h", &ShapeInfo::h)};
};

// ---- envelope ----

enum class RequestMethod { RECOGNIZE_FLOORS = 0, FURNISH = 1, READ_PRODUCT = 2, FURNISHV3 = 3 };
// The wire name of a method; "" for a number outside the table.
std::string_view MethodName(RequestMethod method);

struct Datum {
    std::string message;
    std::vector<AnyJson> parameterPath;
    std::string code;

    static constexpr std::array<std::string_view, 0> omitWhenEmpty{};
    static constexpr auto fields =
        std::tuple{platform::Field("message", &Datum::message), platform::Field("parameterPath", &Datum::parameterPath),
                   platform::Field("code", &Datum::code)};
};

// A JSON-RPC error, and each warning of a result. `code` is "warning_" or "error_" and a number; a bare
// number (as JSON-RPC's own errors carry) reads as its decimal text.
struct Error {
    std::string code;
    std::string message;
    std::vector<Datum> data;

    static constexpr std::array<std::string_view, 0> omitWhenEmpty{};
    static constexpr auto fields =
        std::tuple{platform::Field("code", &Error::code), platform::Field("message", &Error::message),
                   platform::Field("data", &Error::data)};
};

template <class T>
struct RequestObj {
    std::string jsonrpc;
    std::string method;
    T _params{};
    std::string id;

    RequestObj() = default;
    RequestObj(RequestMethod method_, T params)
        : jsonrpc("2.0"), method(MethodName(method_)), _params(std::move(params)), id(NewGuid()) {}

    static constexpr std::array<std::string_view, 0> omitWhenEmpty{};
    static constexpr auto fields =
        std::tuple{platform::Field("jsonrpc", &RequestObj::jsonrpc), platform::Field("method", &RequestObj::method),
                   platform::Field("params", &RequestObj::_params), platform::Field("id", &RequestObj::id)};
};

template <class T>
struct ResponseObj {
    std::string id;
    std::string jsonrpc;
    std::optional<T> result;
    std::optional<Error> error;

    static constexpr std::array<std::string_view, 0> omitWhenEmpty{};
    static constexpr auto fields =
        std::tuple{platform::Field("id", &ResponseObj::id), platform::Field("jsonrpc", &ResponseObj::jsonrpc),
                   platform::Field("result", &ResponseObj::result), platform::Field("error", &ResponseObj::error)};
};

// ---- furnish request ----

struct Template {
    std::string name;
    std::vector<std::string> exclude;

    Template() = default;
    explicit Template(std::string name_) : name(std::move(name_)) {}
    Template(std::string name_, std::vector<std::string> exclude_)
        : name(std::move(name_)), exclude(std::move(exclude_)) {}

    static constexpr std::array<std::string_view, 0> omitWhenEmpty{};
    static constexpr auto fields =
        std::tuple{platform::Field("name", &Template::name), platform::Field("exclude", &Template::exclude)};
};

struct Shape {
    std::string type;
    std::vector<std::vector<double>> points;  // [x, z] pairs, metres
    double h = 0;

    Shape() = default;
    Shape(std::string type_, std::vector<std::vector<double>> points_, double h_)
        : type(std::move(type_)), points(std::move(points_)), h(h_) {}

    static constexpr std::array<std::string_view, 0> omitWhenEmpty{};
    static constexpr auto fields =
        std::tuple{platform::Field("type", &Shape::type), platform::Field("points", &Shape::points),
                   platform::Field("h", &Shape::h)};
};

struct Openings {
    std::string type;
    double pos = 0;  // along the outline from its first corner, metres
    double l = 0;
    double y = 0;
    double h = 0;

    Openings() = default;
    Openings(std::string type_, double pos_, double l_, double y_, double h_)
        : type(std::move(type_)), pos(pos_), l(l_), y(y_), h(h_) {}

    static constexpr std::array<std::string_view, 0> omitWhenEmpty{};
    static constexpr auto fields = std::tuple{
        platform::Field("type", &Openings::type), platform::Field("pos", &Openings::pos),
        platform::Field("l", &Openings::l), platform::Field("y", &Openings::y), platform::Field("h", &Openings::h)};
};

struct Boundary {
    Shape shape;
    std::vector<Openings> openings;

    Boundary() = default;
    Boundary(Shape shape_, std::vector<Openings> openings_)
        : shape(std::move(shape_)), openings(std::move(openings_)) {}
    Boundary(Shape shape_, Openings opening) : shape(std::move(shape_)), openings{std::move(opening)} {}

    static constexpr std::array<std::string_view, 1> omitWhenEmpty{"openings"};
    static constexpr auto fields =
        std::tuple{platform::Field("shape", &Boundary::shape), platform::Field("openings", &Boundary::openings)};
};

struct Room {
    Boundary boundary;

    Room() = default;
    explicit Room(Boundary boundary_) : boundary(std::move(boundary_)) {}

    static constexpr std::array<std::string_view, 0> omitWhenEmpty{};
    static constexpr auto fields = std::tuple{platform::Field("boundary", &Room::boundary)};
};

struct CustomData {
    std::string locked;  // non-empty: the piece is locked in place

    CustomData() = default;
    explicit CustomData(std::string locked_) : locked(std::move(locked_)) {}

    static constexpr std::array<std::string_view, 0> omitWhenEmpty{};
    static constexpr auto fields = std::tuple{platform::Field("locked", &CustomData::locked)};
};

struct Furniture {
    std::string type;
    int targetCount = 0;
    std::vector<double> position;  // [x, y, z], metres; empty when not set
    std::shared_ptr<ShapeInfo> shape;
    double rotation = 0;  // degrees about the vertical axis
    std::optional<Archilogic::CustomData>
        customData;  // member named after its key: a member may not share its type's name

    static constexpr std::array<std::string_view, 3> omitWhenEmpty{"position", "shape", "customData"};
    static constexpr auto fields = std::tuple{
        platform::Field("type", &Furniture::type),         platform::Field("targetCount", &Furniture::targetCount),
        platform::Field("position", &Furniture::position), platform::Field("shape", &Furniture::shape),
        platform::Field("rotation", &Furniture::rotation), platform::Field("customData", &Furniture::customData)};
};

// What requests send: a `Furniture` with only the given optional parts set.
struct Furniture1 : Furniture {
    Furniture1() = default;
    Furniture1(std::string type_, int targetCount_, std::optional<std::vector<double>> position_ = std::nullopt,
               std::optional<double> rotation_ = std::nullopt, std::shared_ptr<ShapeInfo> shape_ = nullptr,
               std::optional<Archilogic::CustomData> customData_ = std::nullopt);
};

struct Furniture2 : Furniture {
    std::optional<int> count;

    static constexpr std::array<std::string_view, 4> omitWhenEmpty{"position", "shape", "customData", "count"};
    static constexpr auto fields =
        std::tuple_cat(Furniture::fields, std::tuple{platform::Field("count", &Furniture2::count)});
};

struct Params {
    std::optional<Template> template_;
    std::vector<Furniture> furniture;
    Archilogic::Room room;
    int maxResults = 0;

    static constexpr std::array<std::string_view, 2> omitWhenEmpty{"template", "furniture"};
    static constexpr auto fields =
        std::tuple{platform::Field("template", &Params::template_), platform::Field("furniture", &Params::furniture),
                   platform::Field("room", &Params::room), platform::Field("maxResults", &Params::maxResults)};
};

// ---- furnish reply ----

// Marker of the methods' results.
struct ResultObj {};

struct Furnishings {
    double density = 0;
    std::string id;
    std::vector<Furniture> furniture;

    static constexpr std::array<std::string_view, 0> omitWhenEmpty{};
    static constexpr auto fields =
        std::tuple{platform::Field("density", &Furnishings::density), platform::Field("id", &Furnishings::id),
                   platform::Field("furniture", &Furnishings::furniture)};
};

struct FurnishResult : ResultObj {
    std::vector<Furnishings> furnishings;
    std::vector<Error> warnings;

    static constexpr std::array<std::string_view, 2> omitWhenEmpty{"furnishings", "warnings"};
    static constexpr auto fields = std::tuple{platform::Field("furnishings", &FurnishResult::furnishings),
                                              platform::Field("warnings", &FurnishResult::warnings)};
};

// An older result with one layout and an error member; defined, never received.
struct FurnishResultOld : ResultObj {
    std::optional<Furnishings> furnishings;
    std::optional<Error> error;

    static constexpr std::array<std::string_view, 0> omitWhenEmpty{};
    static constexpr auto fields = std::tuple{platform::Field("furnishings", &FurnishResultOld::furnishings),
                                              platform::Field("error", &FurnishResultOld::error)};
};

enum class FurnishWarning {
    NO_FURNISHINGS_FOUND = 1,
    FOUND_ONLY_N_FURNISHINGS = 2,
    NOT_ENOUGH_WALLS = 3,
    FIXED_FURNITURE_TOO_CLOSE = 4,
    FIXED_FURNITURE_OVERLAP = 5,
    FIXED_FURNITURE_OUTSIDE_ROOM = 6,
    OPENING_POS_EXCEEDS_ROOM_SIZE = 7,
};

enum class FurnishError {
    CODE_ERROR = 1,
    INVALID_REQUEST_PARAM = 2,
    ROOM_TOO_LARGE = 3,
    MIN_AREA_FIXED_FURNITURE_TOO_LARGE = 4,
    AREA_RATIO_FIXED_FURNITURE_TOO_LARGE = 5,
    ROOM_TOO_SMALL = 6,
};

struct Extensions {
    static bool IsWarningCode(const Error& error, FurnishWarning w);
    static bool IsErrorCode(const Error& error, FurnishError e);
};

// ---- room elements, room design's own ----

struct ArchilogicBase {
    ArchilogicBase() = default;
    ArchilogicBase(const ArchilogicBase&) = default;
    ArchilogicBase& operator=(const ArchilogicBase&) = default;
    virtual ~ArchilogicBase() = default;

    std::string type;
    double l = 0, w = 0, h = 0, x = 0, y = 0, z = 0;
    double ry = 0;                                          // degrees about the vertical axis
    std::vector<std::shared_ptr<ArchilogicBase>> children;  // the openings placed on a wall
    std::string id = NewGuid();
};

struct Wall : ArchilogicBase {
    Wall() {
        type = "wall";
        w = 0.1;
        h = 2.4;
    }
};

struct FloorWall : Wall {
    int v = 0;
    std::string controlLine = "back";
    int baseHeight = 0;
    bool frontHasBase = false;
    bool backHasBase = false;
    std::vector<std::vector<double>> polygon;
    std::optional<bool> hasCeiling = true;
    std::optional<double> hCeiling = 2.4;
};

struct Window : ArchilogicBase {
    Window() {
        type = "window";
        l = 1;
        w = 0.1;
        h = 0.1;
    }
};

struct Door : ArchilogicBase {
    Door() {
        type = "door";
        l = 1;
        w = 0.1;
        h = 2;
    }
};

// ---- the service's other methods: defined, never sent or received ----

// A floor found by floor recognition.
struct PolyFloor {
    std::string type = "polyfloor";
    double x = 0, z = 0;
    std::vector<std::vector<double>> polygon;
    std::vector<FloorWall> walls;
};

struct Child {
    std::string type;
    std::string id;
    std::vector<FloorWall> children;
    int x = 0, y = 0, z = 0, ry = 0;

    // A floor as a level of its own, with a new id and the floor's walls.
    static Child FromFloor(const PolyFloor& floor) {
        Child level;
        level.type = "level";
        level.id = NewGuid();
        level.children = floor.walls;
        return level;
    }
};

struct ModelStructure {
    std::string type;
    std::vector<Child> children;
    double x = 0, y = 0, z = 0, ry = 0;
    std::string id;
    int v = 0;
};

struct Materials {};

struct Child2 {
    std::string type;
    std::string src;
    std::vector<AnyJson> children;
    double x = 0, y = 0, z = 0, ry = 0;
    Materials materials;
};

struct ModelStructureResult {
    std::string type;
    std::vector<Child2> children;
};

// The product-read result.
struct ProductResult : ResultObj {
    std::string productDisplayName;
    std::string productResourceName;
    std::string productResourceId;
    std::string preview;
    std::string modelStructure;
    std::vector<std::string> sourceFileKeys;
    std::string link;
    std::vector<std::string> categories, tags, styles, materials, colours;
    std::string designer;
    std::string manufacturer;
    std::vector<std::string> images;
    bool isPublished = false;
    std::string organizationResourceId;
    std::vector<std::string> productCollectionResourceIds;
    std::string createdAt;  // date-times as the service writes them
    std::string updatedAt;
};

}  // namespace Archilogic

// The records that the mapping below writes with their empty members left out or as null.
template <class T>
concept ArchilogicWireRecord = requires {
    T::fields;
    T::omitWhenEmpty;
};

}  // namespace zelto

namespace platform {

namespace archilogic_detail {

template <class M>
bool IsEmpty(const M& value) {
    if constexpr (json_detail::IsOptional<M>::value) {
        return !value.has_value();
    } else if constexpr (json_detail::IsVector<M>::value || std::is_same_v<M, std::string>) {
        return value.empty();
    } else if constexpr (requires { value == nullptr; }) {
        return value == nullptr;
    } else {
        return false;
    }
}

}  // namespace archilogic_detail

template <class T>
requires zelto::ArchilogicWireRecord<T>
struct JsonCodec<T> {
    static bool Read(JsonValue v, T& out, JsonReadError& err) {
        if (v.IsNull()) return true;
        return json_detail::ReadRecord(v, out, err);
    }
    static void Write(JsonWriter& w, const T& record) {
        w.BeginObject();
        std::apply([&](const auto&... field) { (WriteMember(w, field.name, record.*(field.member)), ...); }, T::fields);
        w.EndObject();
    }

private:
    template <class M>
    static void WriteMember(JsonWriter& w, std::string_view name, const M& value) {
        bool empty = archilogic_detail::IsEmpty(value);
        if (empty) {
            for (auto omitted : T::omitWhenEmpty) {
                if (omitted == name) return;
            }
        }
        w.Key(name);
        if constexpr (std::is_same_v<M, std::string>) {
            if (empty) return w.Null();
        }
        JsonWrite(w, value);
    }
};

// A footprint: read by its "type" (RuderovER.ShapeInfoConverter), written as the record it is.
template <>
struct JsonCodec<std::shared_ptr<zelto::ShapeInfo>> {
    static bool Read(JsonValue v, std::shared_ptr<zelto::ShapeInfo>& out, JsonReadError& err);
    static void Write(JsonWriter& w, const std::shared_ptr<zelto::ShapeInfo>& value);
};

template <>
struct JsonCodec<zelto::Archilogic::Error> {
    static bool Read(JsonValue v, zelto::Archilogic::Error& out, JsonReadError& err);
    static void Write(JsonWriter& w, const zelto::Archilogic::Error& value);
};

}  // namespace platform

// Compiled once, in ArchilogicRecords.cpp.
PLATFORM_JSON_EXTERN(zelto::Archilogic::RequestObj<zelto::Archilogic::Params>);
PLATFORM_JSON_EXTERN(zelto::Archilogic::ResponseObj<zelto::Archilogic::FurnishResult>);

// vorn serve's HTTP server.
#include "serve/server.h"

#include <httplib.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <thread>

#include "serve/api.h"
#include "serve/enginesession.h"
#include "serve/statusline.h"
#include "serve/webfiles.h"

namespace vorn::serve {
namespace {

using nlohmann::json;

// How often an analysis stream looks at the engine's status text, and how
// long it may be silent before it sends a comment (which tells it whether
// the page is still there).
constexpr auto POLLINTERVAL = std::chrono::milliseconds(5);
constexpr auto KEEPALIVE = std::chrono::milliseconds(1000);

struct contenttype {
    const char* extension;
    const char* type;
};
constexpr contenttype CONTENTTYPES[] = {
    {".html", "text/html; charset=utf-8"}, {".css", "text/css; charset=utf-8"},
    {".js", "text/javascript; charset=utf-8"}, {".txt", "text/plain; charset=utf-8"},
    {".svg", "image/svg+xml"}, {".png", "image/png"}, {".ico", "image/x-icon"},
};

const char* mimetype(std::string_view name) {
    for (const contenttype& c : CONTENTTYPES) {
        const std::string_view e = c.extension;
        if (name.size() >= e.size() && name.substr(name.size() - e.size()) == e) return c.type;
    }
    return "application/octet-stream";
}

struct serverstate {
    std::mutex lock;
    httplib::Server* server = nullptr;
    bool stopping = false;
};
serverstate servers;

void sendanswer(httplib::Response& res, const answer& a) {
    res.status = a.status;
    res.set_header("Cache-Control", "no-store");
    res.set_content(jsontext(a.body), "application/json");
}

bool isloopback(const std::string& address) {
    return address == "127.0.0.1" || address == "::1" || address == "localhost" || address.rfind("127.", 0) == 0;
}

// The host name of a Host header, without the port.
std::string hostname(const std::string& host) {
    if (!host.empty() && host[0] == '[') {
        const size_t end = host.find(']');
        return end == std::string::npos ? host : host.substr(1, end - 1);
    }
    return host.substr(0, host.find(':'));
}

// A request is refused before it is routed when a page of another site made
// the browser send it: a loopback server answers only to loopback names (a
// name that a foreign site points at this machine is refused), and the API's
// requests that change anything must come as JSON, which a foreign page
// cannot send without the browser asking this server first.
bool admitted(const serveroptions& options, const httplib::Request& req, std::string& why) {
    if (isloopback(options.bind)) {
        const std::string host = hostname(req.get_header_value("Host"));
        if (!isloopback(host) && host != options.bind) {
            why = "this server answers only to the names of this machine's loopback address, not \"" + host + "\"";
            return false;
        }
    }
    if (req.method == "POST" && req.path.rfind("/api/", 0) == 0) {
        const std::string type = req.get_header_value("Content-Type");
        if (type.rfind("application/json", 0) != 0) {
            why = "the request body must be sent as application/json";
            return false;
        }
    }
    return true;
}

// The library reads a request's body only after the pre-routing handler: a
// refusal there would leave the body on the connection, to be read as the
// next request. Requests with a body are checked by their route instead.
bool readsbody(const httplib::Request& req) {
    return req.method == "POST" || req.method == "PUT" || req.method == "PATCH" || req.method == "DELETE";
}

using routehandler = std::function<void(const httplib::Request&, httplib::Response&)>;

// A POST route that is admitted (once its body is read) before it is handled.
void admittedpost(httplib::Server& svr, const serveroptions& options, const char* path, routehandler handler) {
    svr.Post(path, [options, handler](const httplib::Request& req, httplib::Response& res) {
        std::string why;
        if (!admitted(options, req, why)) {
            sendanswer(res, failure(400, why));
            return;
        }
        handler(req, res);
    });
}

// Server-sent events: the status lines of the analysis as the engine writes
// them, then a "done" event with the last one.
struct analysisstream {
    std::string last;
    std::chrono::steady_clock::time_point lastwrite = std::chrono::steady_clock::now();
    bool finished = false;
};

bool sendevent(httplib::DataSink& sink, const char* event, const json& data) {
    const std::string text = std::string("event: ") + event + "\ndata: " + jsontext(data) + "\n\n";
    return sink.write(text.data(), text.size());
}

void stopanalysis() {
    double waited = 0;
    bool idle = false;
    stopsearch(0, waited, idle);
}

bool streamanalysis(analysisstream& stream, httplib::DataSink& sink) {
    for (int i = 0; i < 100 && !stream.finished; ++i) {
        std::string result;
        const bool ended = analysisended(result);
        const std::string text = ended ? result : livestatus();
        if (!text.empty() && text != stream.last) {
            stream.last = text;
            json data = statusjson(readstatus(text));
            if (!sendevent(sink, "status", data)) {
                stopanalysis();
                return false;
            }
            stream.lastwrite = std::chrono::steady_clock::now();
        }
        if (ended) {
            json data = statusjson(readstatus(result));
            data["static"] = session.staticevaluation;
            sendevent(sink, "done", data);
            stream.finished = true;
            sink.done();
            return true;
        }
        if (std::chrono::steady_clock::now() - stream.lastwrite > KEEPALIVE) {
            static constexpr char comment[] = ": searching\n\n";
            if (!sink.write(comment, sizeof comment - 1)) {
                stopanalysis();
                return false;
            }
            stream.lastwrite = std::chrono::steady_clock::now();
        }
        std::this_thread::sleep_for(POLLINTERVAL);
    }
    return true;
}

void routes(httplib::Server& svr, const serveroptions& options) {
    auto post = [&svr, &options](const char* path, answer (*handler)(const std::string&)) {
        admittedpost(svr, options, path,
                     [handler](const httplib::Request& req, httplib::Response& res) { sendanswer(res, handler(req.body)); });
    };
    auto get = [&svr](const char* path, answer (*handler)()) {
        svr.Get(path, [handler](const httplib::Request&, httplib::Response& res) { sendanswer(res, handler()); });
    };
    post("/api/moves", movesrequest);
    post("/api/move", moverequest);
    post("/api/replay", replayrequest);
    post("/api/lines", linesrequest);
    post("/api/pdn/read", pdnreadrequest);
    post("/api/pdn/write", pdnwriterequest);
    post("/api/settings", changesettingsrequest);
    admittedpost(svr, options, "/api/stop",
                 [](const httplib::Request&, httplib::Response& res) { sendanswer(res, stoprequest()); });
    get("/api/settings", settingsrequest);
    get("/api/status", statusrequest);
    get("/api/openings", openingsrequest);
    svr.Get("/api/analyze", [](const httplib::Request& req, httplib::Response& res) {
        if (!req.has_param("fen")) {
            sendanswer(res, failure(400, "the parameter \"fen\" (a position text) is missing"));
            return;
        }
        const answer a = beginanalysisrequest(req.get_param_value("fen"));
        if (a.status != 200) {
            sendanswer(res, a);
            return;
        }
        auto stream = std::make_shared<analysisstream>();
        res.set_header("Cache-Control", "no-store");
        res.set_chunked_content_provider(
            "text/event-stream",
            [stream](size_t, httplib::DataSink& sink) { return streamanalysis(*stream, sink); },
            [stream](bool) {
                // The page went away before the analysis ended.
                if (!stream->finished) stopanalysis();
            });
    });
    svr.Get(R"(/api/.*)", [](const httplib::Request& req, httplib::Response& res) {
        sendanswer(res, failure(404, "no such request: GET " + req.path));
    });
    admittedpost(svr, options, R"(/api/.*)", [](const httplib::Request& req, httplib::Response& res) {
        sendanswer(res, failure(404, "no such request: POST " + req.path));
    });
    // The page: its files come from memory; no request names a file on disk.
    svr.Get(R"(/[A-Za-z0-9_.\-]*)", [](const httplib::Request& req, httplib::Response& res) {
        const std::string name = req.path == "/" ? "/index.html" : req.path;
        const webfile* f = findwebfile(name);
        if (f == nullptr) {
            res.status = 404;
            res.set_content("not found\n", "text/plain");
            return;
        }
        res.set_content(reinterpret_cast<const char*>(f->data), f->size, mimetype(name));
    });
}

}  // namespace

bool runserver(const serveroptions& options, const std::function<void(int port)>& onready, std::string& error) {
    httplib::Server svr;
    // Bodies a little beyond the limit are read and refused by the API with
    // a message; far larger ones the library refuses itself, and the error
    // handler gives them the same answer.
    svr.set_payload_max_length(2 * BODYLIMIT);
    svr.set_read_timeout(5, 0);
    svr.set_write_timeout(5, 0);
    svr.set_keep_alive_timeout(2);
    // An answer goes out as its head and then its body: without this the
    // body waits for the client's delayed acknowledgement of the head
    // (some 40 ms on Linux).
    svr.set_tcp_nodelay(true);
    svr.set_pre_routing_handler([options](const httplib::Request& req, httplib::Response& res) {
        std::string why;
        if (readsbody(req) || admitted(options, req, why)) return httplib::Server::HandlerResponse::Unhandled;
        sendanswer(res, failure(400, why));
        return httplib::Server::HandlerResponse::Handled;
    });
    svr.set_post_routing_handler([](const httplib::Request&, httplib::Response& res) {
        res.set_header("X-Content-Type-Options", "nosniff");
        res.set_header("X-Frame-Options", "DENY");
        res.set_header("Content-Security-Policy",
                       "default-src 'self'; img-src 'self' data:; object-src 'none'; frame-ancestors 'none'");
    });
    svr.set_error_handler([](const httplib::Request&, httplib::Response& res) {
        if (res.status == 413) {
            sendanswer(res, failure(400, "the request body is larger than " + std::to_string(BODYLIMIT) + " bytes"));
        } else if (res.body.empty()) {
            sendanswer(res, failure(res.status, "the request could not be read (HTTP " + std::to_string(res.status) + ")"));
        }
    });
    svr.set_exception_handler([](const httplib::Request&, httplib::Response& res, std::exception_ptr e) {
        std::string what = "unknown";
        try {
            if (e) std::rethrow_exception(e);
        } catch (const std::exception& x) {
            what = x.what();
        } catch (...) {
        }
        sendanswer(res, failure(500, "the server failed: " + what));
    });
    routes(svr, options);

    int port = options.port;
    bool bound = false;
    if (port == 0) {
        port = svr.bind_to_any_port(options.bind);
        bound = port > 0;
    } else {
        bound = svr.bind_to_port(options.bind, port);
    }
    if (!bound) {
        error = "cannot listen on " + options.bind + " port " + std::to_string(options.port);
        return false;
    }
    {
        std::lock_guard<std::mutex> hold(servers.lock);
        if (servers.stopping) {
            servers.stopping = false;
            return true;
        }
        servers.server = &svr;
    }
    onready(port);
    svr.listen_after_bind();
    {
        std::lock_guard<std::mutex> hold(servers.lock);
        servers.server = nullptr;
        servers.stopping = false;
    }
    return true;
}

void stopserver() {
    stopanalysis();
    std::lock_guard<std::mutex> hold(servers.lock);
    if (servers.server != nullptr) servers.server->stop();
    else servers.stopping = true;
}

}  // namespace vorn::serve

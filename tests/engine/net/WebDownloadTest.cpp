// Web downloads and posts against a real HTTP server on loopback: pictures decoded with the engine's
// bounded decoder, HTTP errors, the size cap, the time limit, refused schemes (also behind a
// redirect), and the runtime's frame loop driving every live request.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_IMAGE_WRITE_STATIC
#include <stb/stb_image_write.h>

#include "engine/core/Log.h"
#include "engine/net/WebDownload.h"
#include "tests/engine/net/LoopbackHttpServer.h"
#include "tests/support/RuntimeFixture.h"

namespace {

using host::WebDownload;
using host::WebDownloadLimits;

std::vector<std::uint8_t> Pixels(int w, int h) {
  std::vector<std::uint8_t> rgba;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      rgba.insert(rgba.end(), {static_cast<std::uint8_t>(x * 40), static_cast<std::uint8_t>(y * 70),
                               static_cast<std::uint8_t>(200 - x - y), static_cast<std::uint8_t>(255 - x)});
  return rgba;
}

std::string Png(int w, int h) {
  std::string out;
  const std::vector<std::uint8_t> rgba = Pixels(w, h);
  const auto append = [](void* context, void* data, int size) {
    static_cast<std::string*>(context)->append(static_cast<const char*>(data), static_cast<std::size_t>(size));
  };
  EXPECT_NE(stbi_write_png_to_func(append, &out, w, h, 4, rgba.data(), w * 4), 0);
  return out;
}

class WebDownloadTest : public jibtest::RuntimeTest {
 protected:
  WebDownloadTest() {
    auto& http = server_.http();
    http.Get("/picture.png", [](const httplib::Request&, httplib::Response& res) {
      res.set_content(Png(4, 3), "image/png");
    });
    http.Get("/wide.png", [](const httplib::Request&, httplib::Response& res) {
      res.set_content(Png(4096, 1), "image/png");
    });
    http.Get("/text", [](const httplib::Request&, httplib::Response& res) {
      res.set_content("this is not a picture", "text/plain");
    });
    http.Get("/missing", [](const httplib::Request&, httplib::Response& res) {
      res.status = 404;
      res.set_content("no such thing", "text/plain");
    });
    http.Get("/broken", [](const httplib::Request&, httplib::Response& res) { res.status = 500; });
    http.Get(R"(/bytes/(\d+))", [](const httplib::Request& req, httplib::Response& res) {
      res.set_content(std::string(std::stoul(req.matches[1]), 'x'), "application/octet-stream");
    });
    // The same bytes with no announced length.
    http.Get(R"(/chunked/(\d+))", [](const httplib::Request& req, httplib::Response& res) {
      const std::size_t total = std::stoul(req.matches[1]);
      res.set_chunked_content_provider("application/octet-stream", [total, sent = std::size_t{0}](
                                                                       std::size_t, httplib::DataSink& sink) mutable {
        if (sent >= total) {
          sink.done();
          return true;
        }
        const std::string piece(std::min<std::size_t>(4096, total - sent), 'y');
        sent += piece.size();
        return sink.write(piece.data(), piece.size());
      });
    });
    http.Get("/slow", [this](const httplib::Request&, httplib::Response& res) {
      server_.HoldUntilReleased();
      res.set_content("late", "text/plain");
    });
    http.Get("/to-picture", [](const httplib::Request&, httplib::Response& res) { res.set_redirect("/picture.png"); });
    http.Get("/to-ftp", [this](const httplib::Request&, httplib::Response& res) {
      res.set_redirect("ftp://127.0.0.1:" + std::to_string(server_.port()) + "/picture.png");
    });
    http.Get("/to-file", [](const httplib::Request&, httplib::Response& res) { res.set_redirect("file:///etc/hostname"); });
    http.Post("/echo", [](const httplib::Request& req, httplib::Response& res) {
      res.set_content(req.get_header_value("Content-Type") + "|" + req.body, "text/plain");
    });
    server_.Start();
  }

  // Ticks the runtime until the request is done; nothing here polls it directly, so a request
  // finishes only when the frame loop drives it. Bounded: every request has its own time limit.
  void TickUntilDone(const WebDownload& d) {
    for (int i = 0; i < 30000 && !d.done(); ++i) {
      Tick();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_TRUE(d.done()) << d.url();
  }

  jibtest::LoopbackHttpServer server_;
};

TEST_F(WebDownloadTest, APictureIsDownloadedByTheFrameLoopAndDecoded) {
  const std::unique_ptr<WebDownload> d = WebDownload::Start(server_.Url("/picture.png"));
  EXPECT_FALSE(d->done());
  EXPECT_FALSE(d->DecodePicture()) << "nothing to decode before the download ends";
  TickUntilDone(*d);
  EXPECT_EQ(d->error(), "");
  EXPECT_EQ(d->status(), 200);
  EXPECT_EQ(d->body(), Png(4, 3));
  const std::optional<host::Picture> picture = d->DecodePicture();
  ASSERT_TRUE(picture);
  EXPECT_EQ(picture->width, 4);
  EXPECT_EQ(picture->height, 3);
  EXPECT_EQ(picture->rgba, Pixels(4, 3));
  EXPECT_EQ(WebDownload::liveCount(), 0u);
}

TEST_F(WebDownloadTest, RedirectsBetweenWebAddressesAreFollowed) {
  const std::unique_ptr<WebDownload> d = WebDownload::Start(server_.Url("/to-picture"));
  TickUntilDone(*d);
  EXPECT_EQ(d->error(), "");
  EXPECT_EQ(d->status(), 200);
  EXPECT_TRUE(d->DecodePicture());
}

TEST_F(WebDownloadTest, PollAllDrivesRequestsWithoutARuntime) {
  runtime_.reset();
  const std::unique_ptr<WebDownload> a = WebDownload::Start(server_.Url("/bytes/10"));
  const std::unique_ptr<WebDownload> b = WebDownload::Start(server_.Url("/picture.png"));
  EXPECT_EQ(WebDownload::liveCount(), 2u);
  for (int i = 0; i < 30000 && !(a->done() && b->done()); ++i) {
    a->Poll();  // one poll advances both
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ASSERT_TRUE(a->done() && b->done());
  EXPECT_EQ(a->body(), std::string(10, 'x'));
  EXPECT_EQ(b->body(), Png(4, 3));
}

TEST_F(WebDownloadTest, HttpErrorsFailWithTheirStatusAndKeepTheReply) {
  struct Case {
    const char* path;
    long status;
    const char* error;
    const char* body;
  };
  const Case cases[] = {
      // path       status  error         body
      {"/missing", 404, "HTTP 404", "no such thing"},
      {"/broken", 500, "HTTP 500", ""},
  };
  for (const Case& c : cases) {
    host::LogCapture log;
    const std::unique_ptr<WebDownload> d = WebDownload::Start(server_.Url(c.path));
    TickUntilDone(*d);
    EXPECT_EQ(d->status(), c.status) << c.path;
    EXPECT_EQ(d->error(), c.error) << c.path;
    EXPECT_EQ(d->body(), c.body) << c.path;
    EXPECT_TRUE(log.HasFragment(host::LogLevel::Warning, c.error)) << c.path;
    EXPECT_FALSE(d->DecodePicture()) << c.path;
  }
}

TEST_F(WebDownloadTest, RepliesOverTheSizeCapAreCutOffWhetherOrNotTheyAnnounceTheirLength) {
  struct Case {
    const char* path;
    bool fits;
  };
  const Case cases[] = {
      // path               fits a 1024-byte cap
      {"/bytes/1024", true},
      {"/bytes/1025", false},
      {"/bytes/65536", false},
      {"/chunked/1024", true},
      {"/chunked/65536", false},
      {"/chunked/5000000", false},
  };
  WebDownloadLimits limits;
  limits.maxBytes = 1024;
  for (const Case& c : cases) {
    const std::unique_ptr<WebDownload> d = WebDownload::Start(server_.Url(c.path), limits);
    TickUntilDone(*d);
    if (c.fits) {
      EXPECT_EQ(d->error(), "") << c.path;
      EXPECT_EQ(d->body().size(), 1024u) << c.path;
    } else {
      EXPECT_EQ(d->error(), "reply larger than 1024 bytes") << c.path;
      EXPECT_LE(d->body().size(), 1024u) << c.path;
    }
  }
}

TEST_F(WebDownloadTest, AnAddressWhereNothingListensFailsWithoutWaitingForTheLimit) {
  const std::string url = server_.Url("/picture.png");
  server_.Stop();
  WebDownloadLimits limits;
  limits.timeoutSeconds = 600;  // a test that waited for it would never end in time
  const std::unique_ptr<WebDownload> d = WebDownload::Start(url, limits);
  TickUntilDone(*d);
  EXPECT_NE(d->error(), "");
  EXPECT_EQ(d->error().find("timed out"), std::string::npos) << d->error();
  EXPECT_EQ(d->status(), 0);
}

TEST_F(WebDownloadTest, AServerSlowerThanTheTimeLimitTimesOut) {
  WebDownloadLimits limits;
  limits.timeoutSeconds = 0.3;
  const std::unique_ptr<WebDownload> d = WebDownload::Start(server_.Url("/slow"), limits);
  TickUntilDone(*d);
  EXPECT_EQ(d->error(), "timed out after 0.3 s");
  EXPECT_EQ(d->body(), "");
}

TEST_F(WebDownloadTest, OnlyWebAddressesAreFetched) {
  const char* refused[] = {
      "file:///etc/hostname", "ftp://127.0.0.1/picture.png", "gopher://127.0.0.1/", "javascript:alert(1)",
      "127.0.0.1/picture.png", "", "http://127.0.0.1/\r\nHost: elsewhere",
      // No host: libcurl alone would read "etc" as the host of the first, and guess the others.
      "http:///etc/passwd", "http://user:pw@/picture.png", "https://:443/", "http:127.0.0.1/picture.png",
  };
  for (const char* url : refused) {
    host::LogCapture log;
    const std::unique_ptr<WebDownload> get = WebDownload::Start(url);
    const std::unique_ptr<WebDownload> post = WebDownload::StartPost(url, "{}", "application/json");
    for (const WebDownload* d : {get.get(), post.get()}) {
      EXPECT_TRUE(d->done()) << url;
      EXPECT_NE(d->error(), "") << url;
      EXPECT_EQ(d->status(), 0) << url;
      EXPECT_EQ(d->body(), "") << url;
    }
    EXPECT_EQ(log.Count(host::LogLevel::Warning), 2) << url;
    EXPECT_EQ(WebDownload::liveCount(), 0u) << url;
  }
}

TEST_F(WebDownloadTest, TheSchemeIsReadInAnyCase) {
  const std::string url = server_.Url("/picture.png");
  for (const std::string scheme : {"HTTP", "HtTp"}) {
    const std::unique_ptr<WebDownload> d = WebDownload::Start(scheme + url.substr(4));
    TickUntilDone(*d);
    EXPECT_EQ(d->error(), "") << d->url();
    EXPECT_EQ(d->body(), Png(4, 3)) << d->url();
  }
}

TEST_F(WebDownloadTest, AFailureLogsTheAddressWithoutItsSecretsAndCutShort) {
  const std::string port = std::to_string(server_.port());
  host::LogCapture log;
  const std::unique_ptr<WebDownload> d =
      WebDownload::Start("http://player:secret@127.0.0.1:" + port + "/missing?token=abc#frag");
  TickUntilDone(*d);
  EXPECT_EQ(d->error(), "HTTP 404");
  EXPECT_EQ(log.Lines().back().text, "Web request to http://127.0.0.1:" + port + "/missing failed: HTTP 404");

  // A 100 kB address, refused by the server, still makes one short line.
  log.Clear();
  const std::unique_ptr<WebDownload> huge = WebDownload::Start(server_.Url("/" + std::string(100'000, 'a')));
  TickUntilDone(*huge);
  EXPECT_NE(huge->error(), "");
  ASSERT_EQ(log.Lines().size(), 1u);
  EXPECT_LT(log.Lines()[0].text.size(), 400u) << log.Lines()[0].text.substr(0, 400);
  EXPECT_NE(log.Lines()[0].text.find("more bytes)"), std::string::npos) << "the cut is marked";
}

TEST_F(WebDownloadTest, RedirectsToOtherSchemesAreRefused) {
  for (const char* path : {"/to-ftp", "/to-file"}) {
    const std::unique_ptr<WebDownload> d = WebDownload::Start(server_.Url(path));
    TickUntilDone(*d);
    EXPECT_EQ(d->error(), "redirected to a refused address: only http and https are fetched") << path;
    EXPECT_EQ(d->body(), "") << path;
    EXPECT_FALSE(d->DecodePicture()) << path;
  }
}

TEST_F(WebDownloadTest, PicturesBeyondTheSideLimitOrNotPicturesAreRefused) {
  struct Case {
    const char* path;
    int maxPictureSide;
    bool decodes;
    const char* logged;
  };
  const Case cases[] = {
      // path          max side  decodes  logged fragment
      {"/wide.png", 2048, false, "at most 2048 px"},
      {"/picture.png", 3, false, "at most 3 px"},
      {"/picture.png", 4, true, ""},
      {"/text", 2048, false, "not a picture"},
  };
  for (const Case& c : cases) {
    WebDownloadLimits limits;
    limits.maxPictureSide = c.maxPictureSide;
    const std::unique_ptr<WebDownload> d = WebDownload::Start(server_.Url(c.path), limits);
    TickUntilDone(*d);
    ASSERT_EQ(d->error(), "") << c.path;
    host::LogCapture log;
    EXPECT_EQ(d->DecodePicture().has_value(), c.decodes) << c.path << " " << c.maxPictureSide;
    if (!c.decodes) {
      EXPECT_TRUE(log.HasFragment(host::LogLevel::Error, c.logged)) << c.path;
    }
  }
}

TEST_F(WebDownloadTest, APostSendsItsBodyAndContentTypeAsGiven) {
  const std::string body = "{\"gameID\":\"jibstack\",\"events\":[]}" + std::string(5000, ' ');
  const std::unique_ptr<WebDownload> d = WebDownload::StartPost(server_.Url("/echo"), body, "application/json");
  TickUntilDone(*d);
  EXPECT_EQ(d->error(), "");
  EXPECT_EQ(d->status(), 200);
  EXPECT_EQ(d->body(), "application/json|" + body);

  host::LogCapture log;
  const std::unique_ptr<WebDownload> injected =
      WebDownload::StartPost(server_.Url("/echo"), body, "application/json\r\nX-Evil: 1");
  EXPECT_TRUE(injected->done());
  EXPECT_EQ(injected->error(), "content type holds a line break");
}

TEST_F(WebDownloadTest, ARequestDroppedBeforeItEndsIsCancelled) {
  std::unique_ptr<WebDownload> slow = WebDownload::Start(server_.Url("/slow"));
  const std::unique_ptr<WebDownload> quick = WebDownload::Start(server_.Url("/bytes/3"));
  Tick();
  slow.reset();
  EXPECT_EQ(WebDownload::liveCount(), 1u);
  TickUntilDone(*quick);
  EXPECT_EQ(quick->body(), "xxx");
  EXPECT_EQ(WebDownload::liveCount(), 0u);
}

}  // namespace

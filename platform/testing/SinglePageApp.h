#pragma once
#include <memory>

#include "platform/web/WebApplication.h"
#include "platform/web/WebPage.h"
#include "platform/web/WebSession.h"

namespace platform::testing {

// An application whose page is a Page, made for each session when its browser first
// attaches; `page` is the one made last (a test drives one session at a time).
template <class Page>
class SinglePageApp : public WebApplication {
public:
    Page* page = nullptr;

    WebPage* DefaultPage() override {
        WebSession* session = WebSession::Current();
        if (!session) return nullptr;
        page = &static_cast<Page&>(session->AddPage(std::make_unique<Page>(), true));
        return page;
    }
};

}  // namespace platform::testing

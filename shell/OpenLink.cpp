/*
 * Hands the stored address to the application and logs the returned error when opening fails.
 */
#include "shell/OpenLink.h"

#include "platform/core/World.h"

namespace motorua {

void OpenLink::OpenTheLink() {
  if (auto opened = world().app().openUrl(linkToOpen); !opened)
    log().warning("Link '" + linkToOpen + "' not opened: " + opened.error());
}

}  // namespace motorua

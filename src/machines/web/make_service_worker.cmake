# Writes the page's service worker (SITE/service-worker.js) from its template: the
# build's files with the SHA-256 of each, and the build named by a digest of them all.
#   cmake -DSITE=DIR -DTEMPLATE=FILE -DFILES="a;b;..." -P make_service_worker.cmake
set(SITE_FILES "")
set(all "")
foreach(name ${FILES})
  file(SHA256 ${SITE}/${name} digest)
  string(APPEND SITE_FILES "  '${name}': '${digest}',\n")
  string(APPEND all "${name} ${digest}\n")
endforeach()
string(SHA256 build "${all}")
string(SUBSTRING ${build} 0 16 SITE_BUILD)
string(REGEX REPLACE ",\n$" "" SITE_FILES "${SITE_FILES}")
configure_file(${TEMPLATE} ${SITE}/service-worker.js @ONLY)

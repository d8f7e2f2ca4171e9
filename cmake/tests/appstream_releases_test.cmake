# The metainfo's releases list made from a release note: the front matter's version and date,
# headings and paragraphs as <p>, bullets as <ul>, and the characters XML reserves escaped.
#   cmake -DMODULES=<cmake folder> -DWORK=<scratch folder> -P appstream_releases_test.cmake
list(APPEND CMAKE_MODULE_PATH ${MODULES})
include(NuboAppStreamReleases)

string(ASCII 13 CR)
file(WRITE ${WORK}/note.md "---${CR}\nversion: 1.2.0-beta.1${CR}\ndate: 2027-01-05${CR}\n---${CR}\n${CR}\n## 新機能 & 改善${CR}\n${CR}\n- <b>は文字のまま${CR}\n- 一つ; 二つ${CR}\n前の版から続く一文。${CR}\n* 最後の項目${CR}\n")
nubo_appstream_releases(${WORK}/note.md releases)
set(expected "  <releases>
    <release version=\"1.2.0-beta.1\" date=\"2027-01-05\">
      <description>
        <p>新機能 &amp; 改善</p>
        <ul>
          <li>&lt;b&gt;は文字のまま</li>
          <li>一つ; 二つ</li>
        </ul>
        <p>前の版から続く一文。</p>
        <ul>
          <li>最後の項目</li>
        </ul>
      </description>
    </release>
  </releases>")
if(NOT releases STREQUAL expected)
  message(FATAL_ERROR "the releases list reads\n${releases}\ninstead of\n${expected}")
endif()

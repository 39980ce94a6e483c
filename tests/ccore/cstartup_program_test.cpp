/*
 * Runs a separate probe program and judges start-up and exit by what it prints, since a test
 * inside this process could not watch its own static objects being destroyed. RunProbe starts the
 * program through the shell, collects its output as lines and keeps its exit code; the tests then
 * look for whole lines, parts of lines or lines with a given prefix. One run reports the state
 * that WinMain finds, the other the order in which objects go at exit.
 */
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "common/scratchdir.h"

namespace {

// The probe program started as kelgrin is; its output (standard error after standard output,
// both unbuffered) line by line, and its exit code.
struct cProbeRun {
    std::vector<std::string> m_lines;
    // Stays -1 when the program could not be started or did not end normally, so a check for 0
    // fails in those cases too.
    int m_nExitCode = -1;

    // Matches a whole line, so "free files 4" is not satisfied by "free files 40".
    bool Has(const std::string& line) const {
        for (const std::string& l : m_lines)
            if (l == line) return true;
        return false;
    }
    // Matches any part of a line; the tests use it to show that a kind of message is absent.
    bool Contains(const std::string& text) const {
        for (const std::string& l : m_lines)
            if (l.find(text) != std::string::npos) return true;
        return false;
    }
    // The lines that start with the prefix, without it.
    std::vector<std::string> After(const std::string& prefix) const {
        std::vector<std::string> out;
        // A line shorter than the prefix compares unequal and is passed over. With the prefix
        // "module ", the line "module core 24" yields "core 24".
        for (const std::string& l : m_lines)
            if (l.compare(0, prefix.size(), prefix) == 0) out.push_back(l.substr(prefix.size()));
        return out;
    }
};

cProbeRun RunProbe(const std::string& arguments) {
    cProbeRun run;
    // popen captures standard output only, so standard error is joined to it here; without that,
    // the checks for absent assert messages would pass unseen. The shell splits the arguments at
    // spaces, so "exit" and the folder arrive as two.
    std::string command = std::string(KG_STARTUP_PROBE) + " " + arguments + " 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return run;
    std::string text;
    char buffer[4096];
    // The pipe is read to its end before pclose, which waits for the program; a program still
    // writing into a full pipe would otherwise not finish normally.
    for (size_t n; (n = fread(buffer, 1, sizeof(buffer), pipe)) > 0;) text.append(buffer, n);
    int status = pclose(pipe);
    // WEXITSTATUS has a meaning only after a normal exit; a program ended by a signal gives -1.
    run.m_nExitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) run.m_lines.push_back(line);
    return run;
}

// Joins the lines again so that a failed check can show the whole output.
std::string Text(const cProbeRun& run) {
    std::string out;
    for (const std::string& l : run.m_lines) out += l + "\n";
    return out;
}

// What WinMain finds: start-up ran every module's list on the thread that then runs WinMain.
TEST(ProgramStartup, StateBeforeWinMain) {
    cProbeRun run = RunProbe("state");
    ASSERT_EQ(run.m_nExitCode, 0) << Text(run);
    // The vectors are compared whole, so the order of the modules counts as well as the numbers.
    EXPECT_EQ(run.After("module "),
              (std::vector<std::string>{"core 24", "engine 0", "game core 0", "network 16"}));
    EXPECT_TRUE(run.Has("global pool yes"));
    EXPECT_TRUE(run.Has("primary yes, worker no, id same"));
    EXPECT_TRUE(run.Has("timer scale set, start set"));
    EXPECT_TRUE(run.Has("overlapped set"));
    EXPECT_TRUE(run.Has("free files 4"));
    EXPECT_TRUE(run.Has("data root []"));
    EXPECT_TRUE(run.Has("registry path [Brackwater LLC\\Krellbane]"));
    std::vector<std::string> buildId = run.After("build id ");
    ASSERT_EQ(buildId.size(), 1u);
    // The build id is the time as hhmmss with bit 0 set, for example 12:34:56 gives 123456 and
    // then 123457, so it is odd whatever the build time.
    EXPECT_EQ(std::stoul(buildId[0]) & 1u, 1u);
    // The ids are compared as one whole line, so the gaps are checked too: 8, 98 and 125, for
    // example, must not be registered. Adding or removing a registered type means changing this
    // list.
    EXPECT_TRUE(
        run.Has("registered 1 2 3 4 5 6 7 9 10 11 12 13 14 15 16 17 18 19 20 21 22 23 24 25 26 27 28 29 "
                "30 31 32 33 34 35 36 37 38 39 40 41 42 43 44 45 46 47 48 49 50 51 52 53 54 55 56 57 58 "
                "59 60 61 62 63 64 65 66 67 68 69 70 71 72 73 74 75 76 77 78 79 80 81 82 83 84 85 86 87 "
                "88 89 90 91 92 93 94 95 96 97 99 100 101 102 103 104 105 106 107 108 109 110 111 112 113 "
                "114 115 116 117 118 119 120 121 122 123 124 126 127 128 129 130 131 132 133 134 135 136 "
                "137 138 139 140 141 142 143 144 145 146 147 148 149 150 151 152 153 154 155 156 157 158 "
                "159 160 161 162 163 164 165 166 167 168 169 170 171 172 173 174 175 176 177 178 179 180 "
                "181 182 183 184 185 186 187 188 189 190 191 192 193 194 195 196 197 200 201 202 206 207 "
                "208 209 210 211 212 213 214 215 217 218 221 222 223 224 225 226 227 228 229 230 231 232 "
                "233 234 235 236 238 239 240 241 242 243 244 245 246 247 248 249 250 251 252 253 254 255 "
                "256 257 258 259 260 261 262 263 266 268 269 270 272 273 274 275 276 278 279 282 283 284 286 "
                "287 288 291 292 293 295 296 298 300 301 302 303 305 306 307 309 311 313 314 315 316 317 "
                "319 320 321 322 323 324 325 327 328 329 330 331 332 333 337 338 339 340 341 342 344 353 "
                "354 355 356 357 358 359 360 361 362 363 364 365 366 367 368 369 370 371 372 377 378 379 "
                "384 385 386 388 389 390 391 392 393 394 395 396 399 400 401 402 403 404 405 406 407 409 410 "
                "411 412 414 415 419 421 422 423 424 425 426 428 429 430 431 433 435 436 437 438 439 440 "
                "441 442 443 444 445 446 449 450 452 453 454 455 458 459 460 461 462 463 464 465 466 467 "
                "468 469 470 471 473 474 475 476 477 478 479 481 482 483 484 486 487 489 490 491 492 493 "
                "494 495 496 497 499 500 501 502 503 504 505 506 507 508 509 510 511 512 513 514 515 516 "
                "517 518 520 521 522 523 524 525 526 527 529 530 531 532 533 534 535 536 537 538 540 541 "
                "542 543 544 545 546 547 549 550 551 552 553 554 555 556 557 558 559 560 561 562 563 564 "
                "565 566 567 568 569 570 571 572 573 574 575 576 577 578 579 580 581 582 583 584 585 586 "
                "587 588 589 590 591 592 593 594 595 596 597 598 599 600 601 602 603 604 605 606 607 608 "
                "609 610 611 612 613 648 650 651 652 653 694 695 696 697 705 725 743"));
    EXPECT_TRUE(run.Has("core type list 1 2 3 4 5 239 391 650"));
    EXPECT_FALSE(run.Contains("[Assert Failed!]")) << Text(run);
}

// Exit destroys in the reverse order of construction: what was first used after start-up goes
// before what start-up built, and start-up's objects go in the reverse order of the core's list;
// nothing is used after it is gone.
TEST(ProgramStartup, ExitOrder) {
    cScratchDir folder;
    cProbeRun run = RunProbe("exit " + folder.Path());
    ASSERT_EQ(run.m_nExitCode, 0) << Text(run);
    // These must all appear before the start-up objects, but their order among themselves is not
    // checked.
    const std::vector<std::string> late = {"lock log", "lock handle table", "pool Pack File Pool",
                                           "profile group ProbeSite"};
    // The order matters here: these must be the last seven notes, exactly in this sequence.
    const std::vector<std::string> startup = {"lock file",       "file record", "file pool",     "task pool",
                                              "profiler record", "pool Global", "lock pool list"};
    std::vector<std::string> notes = run.After("exit ");
    // The iterator arithmetic below steps back seven places from the end, which is valid only if
    // there are at least that many notes.
    ASSERT_GE(notes.size(), startup.size()) << Text(run);
    EXPECT_EQ(std::vector<std::string>(notes.end() - static_cast<long>(startup.size()), notes.end()), startup)
        << Text(run);
    std::vector<std::string> before(notes.begin(), notes.end() - static_cast<long>(startup.size()));
    for (const std::string& name : late)
        EXPECT_NE(std::find(before.begin(), before.end(), name), before.end()) << name;
    // Frees after the last pool and its lock go quietly to the C heap; the type table is never destroyed.
    EXPECT_TRUE(run.Has("late frees done"));
    EXPECT_TRUE(run.Has("type table intact"));
    // Has accepts the line anywhere; this also requires that nothing is printed after it.
    EXPECT_EQ(run.m_lines.back(), "type table intact");
    EXPECT_FALSE(run.Contains("Assert")) << Text(run);
    EXPECT_FALSE(run.Contains("[platform]")) << Text(run);  // no lock entered after its destruction
    EXPECT_FALSE(run.Contains("Memory Leaks Detected")) << Text(run);
}

}  // namespace

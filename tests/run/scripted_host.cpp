#include "scripted_host.h"

#include "run/listing.h"

namespace velmora::testing {

void ScriptedHost::StopAtPause(int n) {
    at_pause[n] = [this] { controller->RequestStop(); };
}

std::vector<std::string> ScriptedHost::FileRows() const {
    std::vector<std::string> rows;
    for (const std::string& row : log) {
        if (row.find(" - ") != std::string::npos)
            rows.push_back(row);
    }
    return rows;
}

int ScriptedHost::CallCount(const std::string& prefix) const {
    int n = 0;
    for (const std::string& call : calls)
        n += call.rfind(prefix, 0) == 0 ? 1 : 0;
    return n;
}

RunOptions ScriptedHost::ReadRunOptions() {
    calls.push_back("ReadRunOptions");
    ++option_reads;
    auto it = at_option_read.find(option_reads);
    if (it != at_option_read.end())
        it->second();
    return options;
}

void ScriptedHost::PumpEvents() {
    calls.push_back("PumpEvents");
    ++pumps;
    auto it = at_pause.find(pumps);
    if (it != at_pause.end())
        it->second();
}

Answer ScriptedHost::AskYesNoCancel(const std::string& text, MessageIcon icon,
                                    const std::string& title) {
    calls.push_back("AskYesNoCancel " + text);
    questions.push_back({text, icon, title});
    if (answers.empty())
        return Answer::kCancel;
    Answer answer = answers.front();
    answers.pop_front();
    return answer;
}

void ScriptedHost::ShowMessage(const std::string& text, MessageIcon icon,
                               const std::string& title) {
    calls.push_back("ShowMessage " + text);
    messages.push_back({text, icon, title});
    message_paths.emplace_back();
}

void ScriptedHost::ShowMessageAbout(const std::string& path, const std::string& text,
                                    MessageIcon icon, const std::string& title) {
    ShowMessage(text, icon, title);
    message_paths.back() = path;
}

void ScriptedHost::AppendLog(const std::string& row) {
    calls.push_back("AppendLog " + row);
    log.push_back(row);
}

void ScriptedHost::ShowCurrentFile(const std::string& path) {
    calls.push_back("ShowCurrentFile " + path);
    shown_files.push_back(path);
}

void ScriptedHost::ShowFileCount(const std::string& text) {
    calls.push_back("ShowFileCount " + text);
    file_counts.push_back(text);
}

void ScriptedHost::ShowByteCount(const std::string& text) {
    calls.push_back("ShowByteCount " + text);
    byte_counts.push_back(text);
}

void ScriptedHost::ShowFilesWord(const std::string& text) {
    calls.push_back("ShowFilesWord " + text);
    files_words.push_back(text);
}

void ScriptedHost::OpenFolder(const std::string& folder) {
    calls.push_back("OpenFolder " + folder);
    opened.push_back(folder);
    open_folder = folder;
}

std::vector<std::string> ScriptedHost::ListSubfolders() {
    calls.push_back("ListSubfolders");
    if (before_list_subfolders)
        before_list_subfolders();
    return ListFolderSubfolders(open_folder);
}

std::vector<std::string> ScriptedHost::ListFiles() {
    calls.push_back("ListFiles");
    if (before_list_files)
        before_list_files();
    return ListFolderFiles(open_folder, options.mask);
}

std::string ScriptedHost::CurrentFileName() {
    calls.push_back("CurrentFileName");
    return current_file_name;
}

void ScriptedHost::SetMaskText(const std::string& text) {
    calls.push_back("SetMaskText " + text);
    mask_texts.push_back(text);
    options.mask = text;
}

std::vector<std::string> ScriptedHost::SelectedFileNames() {
    calls.push_back("SelectedFileNames");
    return selected;
}

void ScriptedHost::SyncFileList() {
    calls.push_back("SyncFileList");
}

void ScriptedHost::ShowRunState(RunState state) {
    calls.push_back(state == RunState::kRunning ? "ShowRunState running" : "ShowRunState idle");
    run_states.push_back(state);
}

void ScriptedHost::UncheckOption(OptionBox box) {
    if (box == OptionBox::kSubfolder) {
        calls.push_back("UncheckOption chkSubfolder");
        options.include_subfolders = false;
    } else {
        calls.push_back("UncheckOption chkTag");
        options.strip_tags = false;
        options.search_box_shown = true;  // the end of tag mode shows the search box again
    }
}

void ScriptedHost::EndProgram() {
    calls.push_back("EndProgram");
    program_ended = true;
}

}  // namespace velmora::testing

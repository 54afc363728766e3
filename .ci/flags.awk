# awk -v flags="FLAGS" -f .ci/flags.awk COMMANDS: fails unless each command
# (a line, or a compile_commands.json "command") has every flag of FLAGS,
# and for each kind of flag there (an option and its "no-" form, a macro,
# the -O level, a pair of -z keywords) FLAGS' last is the command's last,
# so that nothing undoes one. No command at all fails too.
function split_words(text, out,    n, m, raw, i, j, k, part) {
	m = split(text, raw, /[ \t\n]+/)
	for (i = 1; i <= m; i++) {
		k = raw[i] ~ /^-W[pl],/ ? split(substr(raw[i], 5), part, ",") : split(raw[i], part, / /)
		for (j = 1; j <= k; j++)
			if (part[j] == "" || part[j] == "-Xlinker") continue
			else if (n > 0 && out[n] == "-z") out[n] = "-z" part[j]
			else out[++n] = part[j]
	}
	return n
}
function kind(word) {
	if (word ~ /^-W/ || word !~ /^-/) return ""
	sub(/=.*/, "", word)
	if (word ~ /^-[fm]no-/ || word ~ /^--no-/) word = substr(word, 1, 2) substr(word, 6)
	if (word ~ /^-U/) word = "-D" substr(word, 3)
	if (word ~ /^-zno(relro|execstack)$/) word = "-z" substr(word, 5)
	return word ~ /^-O/ ? "-O" : word == "-zlazy" ? "-znow" : word
}
BEGIN { wanted = split_words(flags, want); for (i = 1; i <= wanted; i++) if ((k = kind(want[i])) != "") final[k] = want[i] }
FILENAME ~ /\.json$/ { if (!sub(/^ *"command": "/, "")) next; sub(/",$/, "") }
{
	commands++
	n = split_words($0, word)
	split("", seen); split("", last)
	for (i = 1; i <= n; i++) { seen[word[i]] = 1; if ((k = kind(word[i])) != "") last[k] = word[i] }
	for (i = 1; i <= wanted; i++) if (!(want[i] in seen)) { print "lacks " want[i] ": " $0; bad = 1 }
	for (k in final) if (last[k] != final[k]) { print "undoes " final[k] " with " last[k] ": " $0; bad = 1 }
}
END { if (!commands) print "no command to check"; exit bad || !commands }
